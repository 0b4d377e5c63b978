// The present pass: in stereo the lens pass puts both eyes side by side in the main target,
// bent by the viewer's barrel distortion; then the main target goes to the window.

#include "engine/render/window/Frame.hpp"
#include "engine/render/window/WindowRenderer.hpp"

#include <algorithm>

namespace hm::render::detail {

namespace {

void lens(const Gpu& gpu, const WindowOptions& options) {
    const glm::ivec2 size = gpu.main.size;
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.main.fbo.get());
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(gpu.lens.program.get());
    glUniform1i(gpu.lens.eye, 0);
    glUniform2f(gpu.lens.k, std::max(options.lensK1, 0.0f), std::max(options.lensK2, 0.0f));
    glBindVertexArray(gpu.emptyVao.get());
    glActiveTexture(GL_TEXTURE0);
    for (int e = 0; e < 2; ++e) {
        const glm::ivec2 eye = gpu.eyes[e].size;
        glViewport(e * eye.x, 0, eye.x, eye.y);
        glBindTexture(GL_TEXTURE_2D, gpu.eyes[e].color.get());
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glViewport(0, 0, size.x, size.y);
}

} // namespace

void present(Gpu& gpu, const Frame& frame, const WindowOptions& options) {
    if (frame.stereo) lens(gpu, options);
    const glm::ivec2 size = gpu.main.size;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu.main.fbo.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
}

} // namespace hm::render::detail
