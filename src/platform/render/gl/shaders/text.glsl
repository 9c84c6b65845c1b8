// The interface and the labels: letters from the distance-field atlas and
// flat shapes, in one batch. The loader puts the version line and the
// stage's define (VERTEX_STAGE or FRAGMENT_STAGE) before this text.
//
// vParams.x picks what the quad is: 0 a letter (uv in the atlas, y the
// outline in texels), 1 to 4 a shape (uv the point from the shape's centre,
// y and z its half size, w the corners' radius, all in the view's units).
// Both distances are worked out for every quad, so the derivatives are
// never taken inside a branch.
precision highp float;

#ifdef VERTEX_STAGE
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aParams;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}

#else  // FRAGMENT_STAGE
uniform sampler2D uAtlas;
uniform float uDistanceScale;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
out vec4 fragColor;
float box(vec2 p, vec2 h, float r) {
    vec2 q = abs(p) - h + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float shapeDistance(vec2 p, vec4 s) {
    vec2 h = max(s.yz, vec2(1e-4));
    float m = min(h.x, h.y);
    if (s.x < 1.5) return box(p, h, 0.0);
    if (s.x < 2.5) return box(p, h, min(s.w, m));
    if (s.x < 3.5) return box(p, h, m);
    vec2 q = abs(p) / h;
    return (q.x + q.y - 1.0) * h.x * h.y / length(h);
}
void main() {
    bool letter = vParams.x < 0.5;
    // Inside is positive, in texels for a letter and in units for a shape.
    float field = (texture(uAtlas, vUv).r - 128.0 / 255.0) * uDistanceScale;
    float shape = -shapeDistance(vUv, vParams);
    float fieldStep = max(fwidth(field), 1e-3);
    float shapeStep = max(fwidth(shape), 1e-3);
    float inside = letter ? clamp(field / fieldStep + 0.5, 0.0, 1.0) : clamp(shape / shapeStep + 0.5, 0.0, 1.0);
    float ring = letter ? clamp((field + vParams.y) / fieldStep + 0.5, 0.0, 1.0) : inside;
    // Premultiplied: the fill over its outline.
    float a = vColor.a * inside;
    float o = vOutline.a * ring * (1.0 - a);
    fragColor = vec4(vColor.rgb * a + vOutline.rgb * o, a + o);
}

#endif
