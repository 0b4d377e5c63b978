// The upload pass: meshes the GPU has not seen (or whose handle went to another asset), this
// frame's particles and UI vertices, and the glyph atlas when it changed.

#include "engine/core/World.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/window/Frame.hpp"

#include <algorithm>

namespace hm::render::detail {

namespace {

// Packs each vertex into 8 floats and fills new GL objects. There must be at least as many normals
// as positions; uvs may be fewer, and the missing ones become 0.
void uploadMesh(GpuMesh& gm, const MeshData& data) {
    std::vector<float> interleaved;
    interleaved.reserve(data.positions.size() * 8);
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
        const glm::vec3 &p = data.positions[i], &n = data.normals[i];
        const glm::vec2 uv = i < data.uvs.size() ? data.uvs[i] : glm::vec2(0.0f);
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    gm.vao = gl::makeVertexArray();
    gm.vbo = gl::makeBuffer();
    gm.ebo = gl::makeBuffer();
    // The vertex array records the index buffer binding and the attribute pointers, so it must be
    // bound before either is set.
    glBindVertexArray(gm.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, gm.vbo.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ebo.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    // One vertex is 32 bytes: position at 0, normal at 12, uv at 24. The locations match
    // kLitVertex.
    const auto stride = static_cast<GLsizei>(8 * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbound so that a later index buffer binding cannot alter this mesh's vertex array.
    glBindVertexArray(0);
    gm.count = static_cast<GLsizei>(data.indices.size());
    // The sphere around the bounding box, used by visibleMesh for culling. A box from (0, 0, 0) to
    // (2, 2, 1) has a diagonal of 3, so its centre is (1, 1, 0.5) and its radius 1.5.
    gm.centre = (data.boundsMin + data.boundsMax) * 0.5f;
    gm.radius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
}

// Keeps the GPU table parallel to the scene's entries, so a draw's mesh index works for both. The
// table grows but does not shrink.
void uploadMeshes(core::World& world, const RenderScene& scene, Gpu& gpu) {
    const auto& entries = scene.meshes();
    if (gpu.meshes.size() < entries.size()) gpu.meshes.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MeshEntry& e = entries[i];
        GpuMesh& gm = gpu.meshes[i];
        if (gm.version == e.version) continue;
        // Drops the old buffers and leaves a count of 0, so the slot is not drawn unless the build
        // below succeeds. The version is stored before that, so a broken mesh is reported once,
        // not every frame.
        gm = GpuMesh{};
        gm.version = e.version;
        const auto asset = e.asset.lock();
        if (!asset) continue; // a free slot
        const auto* mesh = dynamic_cast<const Mesh*>(asset.get());
        core::Result<MeshData> data =
            mesh ? mesh->build()
                 : core::Result<MeshData>(core::fail("mesh '" + asset->name + "' is not a mesh asset"));
        if (!data) {
            world.log().warning("window: " + data.error() + "; it is not drawn");
            gm.failed = true;
            continue;
        }
        uploadMesh(gm, *data);
    }
}

// Replaces the whole buffer, so the driver can hand out new storage instead of waiting for earlier
// draws. Empty lists leave old data in place, which is not drawn because the batches and particle
// count come from the frame.
template <class T> void stream(GLuint buffer, const std::vector<T>& items) {
    if (items.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(items.size() * sizeof(T)), items.data(),
                 GL_STREAM_DRAW);
}

} // namespace

// Must run before the frame's passes, which draw from these buffers.
void upload(core::World& world, const RenderScene& scene, Gpu& gpu, const Frame& frame) {
    uploadMeshes(world, scene, gpu);
    stream(gpu.particleVbo.get(), frame.particles);
    stream(gpu.uiVbo.get(), frame.uiVertices);
    if (gpu.font && gpu.font->atlasVersion() != gpu.atlasVersion) {
        glBindTexture(GL_TEXTURE_2D, gpu.atlas.get());
        // Atlas rows are tightly packed single bytes, whereas GL assumes rows aligned to 4 bytes
        // by default.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                        gpu.font->atlas().data());
        gpu.atlasVersion = gpu.font->atlasVersion();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace hm::render::detail
