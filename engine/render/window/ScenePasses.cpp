// The 3D passes of one view, drawn into the target the caller bound: opaque surfaces,
// see-through surfaces (then world-space canvases), particles.

#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/window/Frame.hpp"
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

namespace hm::render::detail {

namespace {

// Writes into whichever program is bound, because glUniform acts on the current one, so the
// caller's glUseProgram must come first. u has to hold that same program's locations. The lit and
// particle passes both go through here, which gives surfaces and particles the same fog.
void setFog(const FogUniforms& u, const Look& look) {
    glUniform1i(u.mode, look.fogMode);
    glUniform3fv(u.color, 1, glm::value_ptr(look.fogColor));
    glUniform1f(u.density, look.fogDensity);
    glUniform1f(u.start, look.fogStart);
    glUniform1f(u.end, look.fogEnd);
}

// Binds the lit program and sets the values shared by a whole list of draws: camera, ambient, fog
// and lights. drawList sets only the material and model values, so it relies on this having run
// just before it for the same view.
void useLit(const Gpu& gpu, const Frame& frame, const View& view) {
    const LitProgram& p = gpu.lit;
    glUseProgram(p.program.get());
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniform3fv(p.camPos, 1, glm::value_ptr(view.eye));
    glUniform3fv(p.ambient, 1, glm::value_ptr(frame.look.ambient));
    // The clear colour doubles as the sky that smooth surfaces reflect, so reflections match the
    // background. The temporary vec3 lives until the end of the statement, and GL has copied it by
    // then.
    glUniform3fv(p.sky, 1, glm::value_ptr(glm::vec3(frame.look.clear)));
    glUniform1i(p.highlights, frame.highlights ? 1 : 0);
    setFog(p.fog, frame.look);
    const Lights& l = frame.lights;
    glUniform1i(p.lightCount, l.count);
    // With no lights the shader's loop does not run, so values left in the arrays from an earlier
    // view do no harm. The count must not exceed the shader's kMaxLights, 8, since its loop
    // indexes the arrays up to this count.
    if (l.count > 0) {
        glUniform1iv(p.lightType, l.count, l.type.data());
        glUniform3fv(p.lightPos, l.count, glm::value_ptr(l.position[0]));
        glUniform3fv(p.lightDir, l.count, glm::value_ptr(l.direction[0]));
        glUniform3fv(p.lightColor, l.count, glm::value_ptr(l.color[0]));
        glUniform1fv(p.lightRange, l.count, l.range.data());
        glUniform1fv(p.lightCosOuter, l.count, l.cosOuter.data());
        glUniform1fv(p.lightCosInner, l.count, l.cosInner.data());
    }
}

// Needs the lit program bound. The values stay in the program until the next call, which is what
// lets drawList skip it for neighbouring draws that share a material.
void setMaterial(const LitProgram& p, const MaterialParams& m) {
    glUniform4fv(p.color, 1, glm::value_ptr(m.color));
    glUniform3fv(p.emission, 1, glm::value_ptr(m.emission));
    glUniform1f(p.metallic, m.metallic);
    glUniform1f(p.smoothness, m.smoothness);
    glUniform1i(p.pattern, static_cast<int>(m.pattern));
    glUniform4fv(p.patternColor, 1, glm::value_ptr(m.patternColor));
    glUniform2fv(p.texScale, 1, glm::value_ptr(m.textureScale));
    glUniform2fv(p.texOffset, 1, glm::value_ptr(m.textureOffset));
}

// The mesh to draw for `d`, or null when it is broken, not uploaded or outside the view.
const GpuMesh* visibleMesh(const Gpu& gpu, const View& view, const Draw& d) {
    // The handle indexes the table that uploadMeshes grows, so upload has to run before the passes
    // for a new mesh to be found here.
    if (d.mesh >= gpu.meshes.size()) return nullptr;
    const GpuMesh& gm = gpu.meshes[d.mesh];
    // failed marks a mesh that could not be built. A count of 0 is a freed slot or a mesh without
    // indices.
    if (gm.failed || gm.count == 0) return nullptr;
    // The columns of the model matrix are its axes, so their lengths are the scale along each one.
    // The bounding sphere grows by the largest: with scales 1, 3 and 2, a radius of 0.5 becomes
    // 1.5, which still encloses the mesh when the matrix has no shear.
    const float scale = std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                                  glm::length(glm::vec3(d.model[2]))});
    return inView(view, glm::vec3(d.model * glm::vec4(gm.centre, 1.0f)), gm.radius * scale) ? &gm : nullptr;
}

// Draws in the given order; material values are set only when the next draw's differ. Returns
// the number drawn.
int drawList(const Gpu& gpu, const RenderScene& scene, const View& view, const std::vector<Draw>& draws) {
    const LitProgram& p = gpu.lit;
    int drawn = 0;
    std::uint32_t lastMaterial = kNoHandle - 1; // matches no handle, not even "none"
    for (const Draw& d : draws) {
        const GpuMesh* gm = visibleMesh(gpu, view, d);
        if (!gm) continue;
        // The comparison is with the last mesh drawn, not the last in the list, as culled draws
        // have already been skipped. Lists that keep equal materials together therefore cause
        // fewer uniform updates.
        if (d.material.index != lastMaterial) {
            setMaterial(p, scene.materialParams(d.material));
            lastMaterial = d.material.index;
        }
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale.
        // With a scale of 2 along x, the normal (1, 1, 0) becomes (0.5, 1, 0); the fragment shader
        // brings it back to unit length.
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
        glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        glBindVertexArray(gm->vao.get());
        // The null pointer is byte offset 0 into the index buffer that the mesh's vertex array
        // recorded in uploadMesh.
        glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
        ++drawn;
    }
    return drawn;
}

// Sets no blend or depth state of its own: it relies on drawTransparent having turned blending on
// and depth writes off, and on the depth test left on by drawOpaque.
void drawWorldUi(const Gpu& gpu, const Frame& frame, const View& view) {
    if (frame.worldUi.empty()) return;
    glUseProgram(gpu.ui.program.get());
    glUniform1i(gpu.ui.atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu.atlas.get());
    glBindVertexArray(gpu.uiVao.get());
    for (const UiBatch& b : frame.worldUi) {
        // The vertices are in canvas units on the canvas's z = 0 plane, so its transform alone
        // places and sizes them in the world.
        const glm::mat4 matrix = view.viewProj * b.canvas->object().transform().localToWorld();
        glUniformMatrix4fv(gpu.ui.matrix, 1, GL_FALSE, glm::value_ptr(matrix));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
}

} // namespace

// Has to be the first pass of a view: it clears the target, and the depth test and depth values it
// leaves behind are what hide see-through surfaces and particles behind opaque ones.
int drawOpaque(const Gpu& gpu, const RenderScene& scene, const Frame& frame, const View& view) {
    glViewport(0, 0, view.sceneSize.x, view.sceneSize.y);
    glClearColor(frame.look.clear.r, frame.look.clear.g, frame.look.clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE); // primitives and inline meshes are drawn from both sides
    glDisable(GL_BLEND);
    useLit(gpu, frame, view);
    return drawList(gpu, scene, view, frame.opaque);
}

int drawTransparent(const Gpu& gpu, const RenderScene& scene, const Frame& frame, const View& view) {
    int drawn = 0;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!frame.transparent.empty()) {
        // Sorted in a copy because the frame is const and the order depends on this view's eye.
        // Depth is measured to the object's origin, not to the middle of its mesh.
        std::vector<Draw> sorted = frame.transparent;
        for (Draw& d : sorted)
            d.depth = glm::distance(glm::vec3(d.model[3]), view.eye);
        // Blending needs the farthest surface first: depths 2, 9 and 5 are drawn as 9, 5, 2. The
        // stable sort keeps the frame's order for equal depths, so overlapping surfaces at the
        // same distance do not swap.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Draw& a, const Draw& b) { return a.depth > b.depth; });
        useLit(gpu, frame, view);
        drawn = drawList(gpu, scene, view, sorted);
    }
    drawWorldUi(gpu, frame, view);
    // glClear leaves the depth buffer alone while depth writes are off, and drawOpaque clears
    // before it sets the mask, so the next view depends on this line.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return drawn;
}

void drawParticles(const Gpu& gpu, const Frame& frame, const View& view) {
    if (frame.particles.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    const ParticleProgram& p = gpu.particles;
    glUseProgram(p.program.get());
    glUniformMatrix4fv(p.view, 1, GL_FALSE, glm::value_ptr(view.view));
    glUniformMatrix4fv(p.proj, 1, GL_FALSE, glm::value_ptr(view.proj));
    setFog(p.fog, frame.look);
    glBindVertexArray(gpu.particleVao.get());
    // Four strip vertices make one square, repeated once per particle. The instance count must
    // match the particles that upload streamed for this same frame.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(frame.particles.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Copies colour only and leaves the destination bound for both reading and drawing, so whatever is
// drawn next lands on it. If the source is multisampled, GL requires both sizes to be equal.
void resolveScene(const Target& from, const Target& to) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.fbo.get());
    glBlitFramebuffer(0, 0, from.size.x, from.size.y, 0, 0, to.size.x, to.size.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, to.fbo.get());
}

} // namespace hm::render::detail
