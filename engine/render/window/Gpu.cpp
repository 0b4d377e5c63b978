/*
 * Builds the long-lived OpenGL objects that the passes draw with, so it needs a current context.
 * Gpu::create links the four programs first, then stores their uniform locations, records the UI
 * and particle vertex layouts and allocates the glyph atlas texture. The first failure ends it
 * with an error, and the owning handles delete whatever was already made. Render targets are not
 * made there: Target::ensure creates them on demand and again when the wanted size changes.
 */
#include "engine/render/window/Gpu.hpp"

#include "engine/render/window/Frame.hpp"
#include "engine/render/window/Shaders.hpp"

#include <cstddef>
#include <string>

namespace hm::render::detail {

// Returns early, without touching any binding, when the size is unchanged. Otherwise the new
// framebuffer is left bound, and its contents are undefined until something clears or draws it.
void Target::ensure(glm::ivec2 want) {
    if (fbo && size == want) return;
    size = want;
    // Each assignment deletes the object held before, so texture or framebuffer names copied from
    // this target earlier become stale.
    fbo = gl::makeFramebuffer();
    color = gl::makeTexture();
    depth = gl::makeRenderbuffer();
    glBindTexture(GL_TEXTURE_2D, color.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, want.x, want.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has only level 0, so the default mipmapped filter would leave it incomplete.
    // Clamping keeps linear filtering at an edge from blending in the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, want.x, want.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.get());
}

namespace {

// The owner deletes the shader on the failure path too. The driver's log is cut to 1023
// characters, and `what` tells the reader which program it belongs to.
core::Result<gl::Shader> compile(GLenum kind, const std::string& source, const char* what) {
    gl::Shader s(glCreateShader(kind));
    const char* text = source.c_str();
    glShaderSource(s.get(), 1, &text, nullptr);
    glCompileShader(s.get());
    GLint ok = 0;
    glGetShaderiv(s.get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s.get(), sizeof log, nullptr, log);
        return core::fail(std::string("window: the ") + what + " shader did not compile: " + log);
    }
    return s;
}

// Both shader owners go out of scope on return. OpenGL only marks an attached shader for deletion,
// so it lives on until the program is deleted.
core::Result<gl::Program> link(const std::string& vs, const std::string& fs, const char* what) {
    auto v = compile(GL_VERTEX_SHADER, vs, what);
    if (!v) return core::fail(v.error());
    auto f = compile(GL_FRAGMENT_SHADER, fs, what);
    if (!f) return core::fail(f.error());
    gl::Program p(glCreateProgram());
    glAttachShader(p.get(), v->get());
    glAttachShader(p.get(), f->get());
    glLinkProgram(p.get());
    GLint ok = 0;
    glGetProgramiv(p.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p.get(), sizeof log, nullptr, log);
        return core::fail(std::string("window: the ") + what + " program did not link: " + log);
    }
    return p;
}

// The values must follow the declaration order of FogUniforms. A uniform the linked program does
// not use gives -1, which glUniform calls silently ignore.
FogUniforms fogOf(const gl::Program& p) {
    const GLuint id = p.get();
    return {glGetUniformLocation(id, "uFogMode"), glGetUniformLocation(id, "uFogColor"),
            glGetUniformLocation(id, "uFogDensity"), glGetUniformLocation(id, "uFogStart"),
            glGetUniformLocation(id, "uFogEnd")};
}

// Reads the program from `l` itself, so the linked program has to be moved in before this call.
void locate(LitProgram& l) {
    const GLuint id = l.program.get();
    auto at = [id](const char* name) { return glGetUniformLocation(id, name); };
    l.viewProj = at("uViewProj");
    l.model = at("uModel");
    l.normalMat = at("uNormalMat");
    l.camPos = at("uCamPos");
    l.ambient = at("uAmbient");
    l.sky = at("uSky");
    l.color = at("uColor");
    l.emission = at("uEmission");
    l.metallic = at("uMetallic");
    l.smoothness = at("uSmoothness");
    l.pattern = at("uPattern");
    l.patternColor = at("uPatternColor");
    l.texScale = at("uTexScale");
    l.texOffset = at("uTexOffset");
    l.highlights = at("uHighlights");
    l.lightCount = at("uLightCount");
    // Arrays are set whole from their first element.
    l.lightType = at("uLightType[0]");
    l.lightPos = at("uLightPos[0]");
    l.lightDir = at("uLightDir[0]");
    l.lightColor = at("uLightColor[0]");
    l.lightRange = at("uLightRange[0]");
    l.lightCosOuter = at("uLightCosOuter[0]");
    l.lightCosInner = at("uLightCosInner[0]");
    l.fog = fogOf(l.program);
}

// Stores the layout in the bound vertex array together with the buffer bound to GL_ARRAY_BUFFER at
// this moment, so both must be bound first. The offset is in bytes, passed as a pointer as the API
// demands. Divisor 0 advances per vertex, 1 per instance.
void attribute(GLuint index, GLint components, GLsizei stride, std::size_t offset, GLuint divisor = 0) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    glVertexAttribDivisor(index, divisor);
}

} // namespace

core::Result<std::unique_ptr<Gpu>> Gpu::create() {
    auto gpu = std::make_unique<Gpu>();
    // GLSL wants #version before any other code, so it goes ahead of the fog chunk, which in turn
    // precedes the fragment source that follows it.
    const std::string version = "#version 330 core\n";
    auto lit = link(shaders::kLitVertex, version + shaders::kFog + shaders::kLitFragment, "lit");
    if (!lit) return core::fail(lit.error());
    auto particles =
        link(shaders::kParticleVertex, version + shaders::kFog + shaders::kParticleFragment, "particle");
    if (!particles) return core::fail(particles.error());
    auto ui = link(shaders::kUiVertex, shaders::kUiFragment, "ui");
    if (!ui) return core::fail(ui.error());
    auto lens = link(shaders::kLensVertex, shaders::kLensFragment, "lens");
    if (!lens) return core::fail(lens.error());

    gpu->lit.program = std::move(*lit);
    locate(gpu->lit);
    gpu->particles.program = std::move(*particles);
    gpu->particles.view = glGetUniformLocation(gpu->particles.program.get(), "uView");
    gpu->particles.proj = glGetUniformLocation(gpu->particles.program.get(), "uProj");
    gpu->particles.fog = fogOf(gpu->particles.program);
    gpu->ui.program = std::move(*ui);
    gpu->ui.matrix = glGetUniformLocation(gpu->ui.program.get(), "uMatrix");
    gpu->ui.atlas = glGetUniformLocation(gpu->ui.program.get(), "uAtlas");
    gpu->lens.program = std::move(*lens);
    gpu->lens.eye = glGetUniformLocation(gpu->lens.program.get(), "uEye");
    gpu->lens.k = glGetUniformLocation(gpu->lens.program.get(), "uK");

    // The buffer has no storage yet, but the layout already refers to it by name. Refilling this
    // buffer keeps the layout valid; replacing it with another would mean setting the attributes
    // again.
    gpu->uiVao = gl::makeVertexArray();
    gpu->uiVbo = gl::makeBuffer();
    glBindVertexArray(gpu->uiVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, gpu->uiVbo.get());
    const auto uiStride = static_cast<GLsizei>(sizeof(UiVertex));
    attribute(0, 2, uiStride, offsetof(UiVertex, pos));
    attribute(1, 2, uiStride, offsetof(UiVertex, uv));
    attribute(2, 4, uiStride, offsetof(UiVertex, color));

    // Particles: a fixed square of corners, and one instance record per particle.
    gpu->particleVao = gl::makeVertexArray();
    gpu->particleQuad = gl::makeBuffer();
    gpu->particleVbo = gl::makeBuffer();
    glBindVertexArray(gpu->particleVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, gpu->particleQuad.get());
    // In this order the four corners form a square as a triangle strip.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    attribute(0, 2, 2 * sizeof(float), 0);
    // Attribute 0 keeps reading the corner buffer; the new binding only affects the attributes set
    // after it.
    glBindBuffer(GL_ARRAY_BUFFER, gpu->particleVbo.get());
    const auto stride = static_cast<GLsizei>(sizeof(ParticleInstance));
    attribute(1, 3, stride, offsetof(ParticleInstance, centre), 1);
    attribute(2, 1, stride, offsetof(ParticleInstance, size), 1);
    attribute(3, 4, stride, offsetof(ParticleInstance, color), 1);
    // The core profile refuses to draw without a vertex array, and the lens pass draws three
    // vertices that have no attributes.
    gpu->emptyVao = gl::makeVertexArray();
    glBindVertexArray(0);

    gpu->atlas = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, gpu->atlas.get());
    // Atlas rows are single bytes. Under the default alignment of 4, an upload whose row width is
    // not a multiple of 4 would be read skewed. The setting stays in force for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only storage is made here. atlasVersion starts at 0 and a Font's version at 1, so the first
    // comparison already differs.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // OpenGL keeps an error flag until it is read, so this one check covers all the setup above,
    // and also catches an error left pending from before create.
    if (glGetError() != GL_NO_ERROR) return core::fail("window: setting up OpenGL objects failed");
    return gpu;
}

} // namespace hm::render::detail
