// Soft round spots on the ground (shadows) and camera-facing particles.
// The loader puts the version line and the stage's define (VERTEX_STAGE or
// FRAGMENT_STAGE) before this text.
precision highp float;

#ifdef VERTEX_STAGE
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;  // xyz, w: half size
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;  // kind, spin, width, unused
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
flat out int vKind;
void main() {
    int kind = int(aParams.x + 0.5);
    vec3 world;
    if (kind == 0) {
        world = aCentre.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aCentre.w;
    } else {
        float s = sin(aParams.y), c = cos(aParams.y);
        vec2 r = vec2(aCorner.x * aParams.z, aCorner.y * (kind == 2 ? 0.55 : 1.0));
        r = vec2(c * r.x - s * r.y, s * r.x + c * r.y);
        world = aCentre.xyz + (uRight * r.x + uUp * r.y) * aCentre.w;
    }
    vCorner = aCorner;
    vColor = aColor;
    vKind = kind;
    gl_Position = uViewProjection * vec4(world, 1.0);
}

#else  // FRAGMENT_STAGE
in vec2 vCorner;
in vec4 vColor;
flat in int vKind;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vColor.a;
    if (vKind == 0) a *= 1.0 - smoothstep(0.5, 1.0, r);        // a blob shadow
    else if (vKind == 1) a *= pow(max(0.0, 1.0 - r), 1.6);      // a spark or a glow
    // kind 2: a confetti flake, a solid little card
    if (a < 0.004) discard;
    fragColor = vec4(vColor.rgb, a);
}

#endif
