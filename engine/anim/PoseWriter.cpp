/*
 * Mixes float curves from several clips into one value per target field and writes the results to
 * the components. In each step add() runs for the contributing clips, then write() runs once and
 * readies the channels for the next step. Channels outlive the step: each holds the rest value
 * read when it was created, which fills whatever weight the clips leave free. Cached indexes stay
 * valid because channels are only appended until clear().
 */
#include "engine/anim/PoseWriter.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/reflect/TypeInfo.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace hm::anim::detail {

namespace {

// The order carries meaning: indexes 0 to 2 are position, 3 to 5 angles, 6 to 8 scale, and index %
// 3 picks the axis. Reading, storing and writing depend on it.
constexpr std::array<std::string_view, 9> kTransformAxes = {
    "localPosition.x",    "localPosition.y", "localPosition.z", "localEulerAngles.x", "localEulerAngles.y",
    "localEulerAngles.z", "localScale.x",    "localScale.y",    "localScale.z",
};

int transformAxis(std::string_view field) {
    for (std::size_t i = 0; i < kTransformAxes.size(); ++i)
        if (kTransformAxes[i] == field) return static_cast<int>(i);
    return -1;
}

} // namespace

float PoseWriter::read(const Channel& c) {
    core::Component* comp = c.component.get();
    if (!comp) return 0.0f;
    if (c.axisOf >= 0) {
        const auto& t = static_cast<const core::Transform&>(*comp);
        const int axis = c.axisOf % 3;
        if (c.axisOf < 3) return t.localPosition[axis];
        if (c.axisOf < 6) {
            // Degrees in -180..180, so a rest pose blends towards small angles the short way.
            const float d = t.localEulerAngles()[axis];
            // With 350 read as -10, half weight towards 10 gives 5 - 5 = 0; left at 350 it would
            // give 5 + 175 = 180.
            return d > 180.0f ? d - 360.0f : d;
        }
        return t.localScale[axis];
    }
    float value = 0.0f;
    if (c.field->get)
        c.field->get(static_cast<const void*>(comp), &value);
    else
        value = *static_cast<const float*>(c.field->address(static_cast<void*>(comp)));
    return value;
}

void PoseWriter::store(const Channel& c, float value) {
    core::Component* comp = c.component.get();
    if (!comp || !std::isfinite(value)) return;
    if (c.axisOf >= 0) {
        auto& t = static_cast<core::Transform&>(*comp);
        const int axis = c.axisOf % 3;
        if (c.axisOf < 3)
            t.localPosition[axis] = value;
        else if (c.axisOf > 5)
            t.localScale[axis] = value;
        return; // rotations are written whole, by write()
    }
    if (c.field->set)
        c.field->set(static_cast<void*>(comp), &value);
    else
        *static_cast<float*>(c.field->address(static_cast<void*>(comp))) = value;
}

// Results are cached by the curve's address, so they hold only while the clip's curve list stays
// in place. A failure is cached as -1: it warns once and isn't looked up again until clear().
int PoseWriter::channelFor(core::SceneObject& root, const AnimationCurve& curve, const std::string& clipName,
                           const Warn& warn) {
    if (auto it = resolved_.find(&curve); it != resolved_.end()) {
        if (it->second < 0 || channels_[static_cast<std::size_t>(it->second)].component) return it->second;
        resolved_.erase(it); // its object went away: look again
    }
    Channel c;
    core::SceneObject* target = curve.path.empty() ? &root : root.findChild(curve.path);
    if (target && curve.component == "Transform") {
        c.axisOf = transformAxis(curve.field);
        if (c.axisOf >= 0) c.component = &target->transform();
    } else if (target) {
        core::Component* comp = target->findComponentByTypeName(curve.component);
        const reflect::FieldInfo* field = comp ? comp->typeInfo().findField(curve.field) : nullptr;
        if (field && field->access.kind == reflect::Kind::Float) {
            c.component = comp;
            c.field = field;
        }
    }
    if (!c.component) {
        if (warn)
            warn("Clip '" + clipName + "' animates '" + curve.path + (curve.path.empty() ? "" : "/") +
                 curve.component + "." + curve.field +
                 "', which is not a float field or a Transform axis there");
        resolved_[&curve] = -1;
        return -1;
    }
    // Two curves on one target share its channel (and its rest value).
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const Channel& o = channels_[i];
        if (o.component.get() == c.component.get() && o.field == c.field && o.axisOf == c.axisOf) {
            resolved_[&curve] = static_cast<int>(i);
            return static_cast<int>(i);
        }
    }
    int index = static_cast<int>(channels_.size());
    if (c.axisOf >= 3 && c.axisOf < 6) {
        // The three angles of a rotation go together: Euler angles read back from a rotation
        // may come out as another triple (x beyond 90 degrees flips y and z), so the rest pose
        // is read once for all three and every write sets all three.
        const int wanted = c.axisOf;
        for (int axis = 3; axis < 6; ++axis) {
            Channel e = c;
            e.axisOf = axis;
            e.rest = read(e);
            channels_.push_back(e);
        }
        // write() expects the three angles side by side. For localEulerAngles.z with 7 channels
        // present, 7, 8 and 9 are added and the index becomes 7 + 2 = 9.
        index += wanted - 3;
    } else {
        c.rest = read(c);
        channels_.push_back(c);
    }
    resolved_[&curve] = index;
    return index;
}

void PoseWriter::add(core::SceneObject& root, const AnimationClip& clip, float time, float weight, int layer,
                     const Warn& warn) {
    if (clip.curves.empty()) return;
    weight = std::clamp(std::isfinite(weight) ? weight : 0.0f, 0.0f, 1.0f);
    for (const AnimationCurve& curve : clip.curves) {
        const int i = channelFor(root, curve, clip.stateName(), warn);
        if (i < 0) continue;
        // Taken after channelFor(), which may grow channels_ and move its elements.
        Channel& c = channels_[static_cast<std::size_t>(i)];
        // The first clip of a step starts the sums afresh, and so does a higher layer, which
        // discards what lower ones added. Callers must go from low layers to high: a lower one
        // arriving late would be summed in with the higher.
        if (!c.driven || layer > c.layer) {
            c.layer = layer;
            c.sum = 0.0f;
            c.weight = 0.0f;
            c.driven = true;
        }
        c.sum += weight * curve.evaluate(time);
        c.weight += weight;
    }
}

void PoseWriter::write() {
    // A curve value of 8 at weight 0.25 over a rest of 4 gives 2 + 0.75 * 4 = 5. The min keeps the
    // rest share from going negative when weights add up to more than 1.
    const auto value = [](const Channel& c) {
        return c.driven ? c.sum + (1.0f - std::min(c.weight, 1.0f)) * c.rest : c.rest;
    };
    // Written when driven now, or driven last step and not now (back to rest, once).
    const auto due = [](const Channel& c) { return c.driven || c.layer >= 0; };
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const Channel& c = channels_[i];
        if (!c.component) continue;
        // The x channel writes all three angles, and the y and z channels are passed over below.
        // An angle that no curve drives contributes its rest value.
        if (c.axisOf == 3) {
            const Channel& y = channels_[i + 1];
            const Channel& z = channels_[i + 2];
            if (due(c) || due(y) || due(z)) {
                const glm::vec3 euler(value(c), value(y), value(z));
                if (std::isfinite(euler.x) && std::isfinite(euler.y) && std::isfinite(euler.z))
                    static_cast<core::Transform&>(*c.component.get()).setLocalEulerAngles(euler);
            }
        } else if (c.axisOf < 3 || c.axisOf > 5) {
            if (due(c)) store(c, value(c));
        }
    }
    // A driven channel keeps its layer into the next step, where a layer of 0 or more makes due()
    // write the rest value once if no clip drives it; the layer then drops to -1.
    for (Channel& c : channels_) {
        c.layer = c.driven ? c.layer : -1;
        c.driven = false;
    }
}

// Both go together, since resolved_ holds indexes into channels_. Nothing is restored in the
// scene, and later add() calls read rest values from the pose they find.
void PoseWriter::clear() {
    channels_.clear();
    resolved_.clear();
}

} // namespace hm::anim::detail
