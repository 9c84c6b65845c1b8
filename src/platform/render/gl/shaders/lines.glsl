// Guide lines over the world (LinePass): each vertex a world position and a
// colour. uFade scales the alpha, for the pass that shows the lines hidden
// behind the world. The loader puts the version line and the stage's define
// (VERTEX_STAGE or FRAGMENT_STAGE) before this text.
precision highp float;

#ifdef VERTEX_STAGE
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}

#else  // FRAGMENT_STAGE
in vec4 vColor;
uniform float uFade;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * uFade); }

#endif
