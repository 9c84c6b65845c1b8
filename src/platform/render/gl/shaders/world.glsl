// The world's models: one program for every model, compiled twice. With
// FIGURE set the vertex stage also poses the runner figure's parts from the
// instance's pose (state, seconds in it, phase seed), so a whole crowd is
// one draw. The loader puts the version line, FIGURE and the stage's define
// (VERTEX_STAGE or FRAGMENT_STAGE) before this text.
precision highp float;

#ifdef VERTEX_STAGE
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aLook;
layout(location = 8) in vec4 aPose;
layout(location = 9) in vec2 aUv;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
out vec3 vLocal;
out vec2 vUv;
flat out vec4 vLook;

#if FIGURE
const float PI = 3.14159265;
// Tilts towards +z (forward) about the x axis; towards +x about z.
vec3 tiltForward(vec3 v, float a) { float c = cos(a), s = sin(a); return vec3(v.x, c * v.y - s * v.z, s * v.y + c * v.z); }
vec3 tiltSide(vec3 v, float a) { float c = cos(a), s = sin(a); return vec3(c * v.x - s * v.y, s * v.x + c * v.y, v.z); }

void pose(inout vec3 p, inout vec3 n, inout vec3 col) {
    int part = int(aUv.x + 0.5);     // torso, head, left arm, right arm, left leg, right leg
    int state = int(aPose.x + 0.5);  // idle, walking, win, defeat
    float age = aPose.y;
    float seed = aPose.z;
    bool arm = part == 2 || part == 3;
    bool leg = part >= 4;
    float side = (part == 2 || part == 4) ? -1.0 : 1.0;
    float swing = 0.0;    // a limb forward about its joint
    float raise = 0.0;    // an arm out to the side and up
    float lean = 0.0;     // the upper body forward about the hips
    float nod = 0.0;      // the head forward
    float lift = 0.0;     // the whole figure up
    float breathe = 1.0;  // the upper body's height
    if (state == 1) {
        float w = (age + seed) * 2.0 * PI * 1.9;
        float s = sin(w);
        swing = leg ? 0.8 * s * side : (arm ? -0.7 * s * side : 0.0);
        raise = arm ? 0.15 : 0.0;
        lift = 0.06 * abs(cos(w));
        lean = 0.16;
    } else if (state == 2) {
        float w = (age + seed) * 2.0 * PI * 1.3;
        float hop = max(0.0, sin(w));
        lift = 0.35 * hop;
        raise = arm ? 2.5 + 0.35 * sin(w * 2.0 + side) : 0.0;
        swing = leg ? -0.4 * hop : 0.0;
        nod = -0.2;
    } else if (state == 3) {
        float k = smoothstep(0.0, 0.8, age);
        lean = 0.6 * k;
        nod = 0.5 * k;
        swing = arm ? 0.3 * k : 0.0;
        raise = arm ? 0.06 : 0.0;
        lift = -0.07 * k;
        breathe = 1.0 - 0.06 * k;
    } else {
        float w = (age + seed * 3.0) * 2.0 * PI * 0.45;
        breathe = 1.0 + 0.03 * sin(w);
        raise = arm ? 0.08 + 0.04 * sin(w) : 0.0;
        nod = 0.05 * sin(w + 1.0);
    }
    if (leg) {
        vec3 hip = vec3(0.1 * side, 0.5, 0.0);
        p = hip + tiltForward(p - hip, -swing);
        n = tiltForward(n, -swing);
    } else {
        if (arm) {
            vec3 shoulder = vec3(0.27 * side, 0.9, 0.0);
            p = shoulder + tiltSide(tiltForward(p - shoulder, -swing), raise * side);
            n = tiltSide(tiltForward(n, -swing), raise * side);
        }
        if (part == 1) {
            vec3 neck = vec3(0.0, 0.93, 0.0);
            p = neck + tiltForward(p - neck, nod);
            n = tiltForward(n, nod);
        }
        p.y = 0.5 + (p.y - 0.5) * breathe;
        vec3 waist = vec3(0.0, 0.5, 0.0);
        p = waist + tiltForward(p - waist, lean);
        n = tiltForward(n, lean);
    }
    p.y += lift;
    // Shades of the one skin colour, so the shape reads at a glance.
    if (part == 1) col = mix(col, vec3(1.0), 0.22);
    else if (leg) col *= 0.72;
    else if (arm) col *= 0.92;
}
#endif

void main() {
    vec3 p = aPosition;
    vec3 n = aNormal;
    vec4 c = aColor;
#if FIGURE
    pose(p, n, c.rgb);
    // Figures are scaled evenly: the model's own rotation turns normals.
    vNormal = mat3(aModel) * n;
#else
    // Stretched shapes (a step, the ground) keep their normals upright.
    vNormal = transpose(inverse(mat3(aModel))) * n;
#endif
    vec4 world = aModel * vec4(p, 1.0);
    vColor = c;
    vWorld = world.xyz;
    vLocal = aPosition;
    vUv = aUv;
    vLook = aLook;
    gl_Position = uViewProjection * world;
}

#else  // FRAGMENT_STAGE
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
in vec3 vLocal;
in vec2 vUv;
flat in vec4 vLook;
uniform vec3 uToLight;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 base = vColor.rgb;
    vec3 col;
#if FIGURE
    // Figures are plain and matte (LookTable's posed models): a software
    // renderer runs every branch below for each pixel, so they skip them.
    float h = dot(n, uToLight) * 0.5 + 0.5;
    col = base * (0.38 + 0.52 * h + 0.14 * (n.y * 0.5 + 0.5));
#else
    int pattern = int(vLook.x + 0.5);
    if (pattern == 1) {
        // Grass mown in bands across the way.
        base *= mix(0.93, 1.04, step(0.5, fract(vWorld.z / 7.0)));
    } else if (pattern == 2) {
        // Checks over the shape's own x and z.
        vec2 cell = floor((vLocal.xz + 0.5) * vLook.yz);
        base = mod(cell.x + cell.y, 2.0) < 0.5 ? vec3(0.12, 0.12, 0.15) : vec3(0.98);
    } else if (pattern == 3) {
        // The track: red and white kerbs, a white line inside them, soft
        // bands across so the speed shows.
        float a = abs(vUv.x);
        if (a > 0.92) base = mod(floor(vUv.y / 1.8), 2.0) < 0.5 ? vec3(0.95, 0.22, 0.24) : vec3(0.99);
        else if (a > 0.86 && a < 0.885) base = vec3(0.99);
        else base *= 1.0 - 0.05 * step(0.5, fract(vUv.y / 6.0));
    } else if (pattern == 4) {
        // Hazard stripes along the shape's x.
        base = mix(vec3(0.98), base, step(0.5, fract(vLocal.x * vLook.y + vLocal.y * 2.0)));
    }
    if (vLook.w < 0.0) {
        col = base;  // glows: a lit bulb
    } else {
        // Half-Lambert with a little sky from above: the side away from the
        // sun still reads as the colour, which keeps the flat, bright look.
        float h = dot(n, uToLight) * 0.5 + 0.5;
        float sky = n.y * 0.5 + 0.5;
        col = base * (0.38 + 0.52 * h + 0.14 * sky);
        // Cut stones take the light face by face.
        if (vLook.w > 0.75) col = base * (0.3 + 0.85 * max(dot(n, uToLight), 0.0) + 0.1 * sky);
        if (vLook.w > 0.0) {
            // The powers by multiplying: pow() is an exp and a log per
            // pixel on a software renderer, which runs this for every pixel
            // of every model, gloss or not.
            vec3 v = normalize(uEye - vWorld);
            float s = max(dot(n, normalize(uToLight + v)), 0.0);
            float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
            float rim = 1.0 - max(dot(n, v), 0.0);
            col += vLook.w * (s8 * s8 * s8);
            col += 0.35 * vLook.w * (rim * rim * rim);
        }
    }
#endif
    // A haze that thickens over the level's length, then, far beyond it,
    // the sky itself: the ground's far edges never show (WorldPass::haze).
    float d = distance(uEye, vWorld);
    float f = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    float sky = smoothstep(2.0 * uFog.y, 4.0 * uFog.y, d);
    col = mix(col, uFogColor, max(0.8 * f * f, sky));
    fragColor = vec4(col, vColor.a);
}

#endif
