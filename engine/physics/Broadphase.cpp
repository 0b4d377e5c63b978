#include "engine/physics/BulletInternals.hpp"

namespace hm::physics::detail {

namespace {
// How far a passive object's tree leaf reaches beyond its bounds, metres. Walkers cross it in
// several steps, so most steps refit no leaf at all; the looser leaves only let a few more
// candidates through to the exact tests, which every query and pair runs anyway.
constexpr btScalar kPassiveMargin = 0.2f;

// The proxy lists Bullet keeps per stage (links[0] = previous, links[1] = next).
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}
void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

struct PairCollector : btDbvt::ICollide {
    btOverlappingPairCache* cache = nullptr;
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        if (na == nb) return;
        auto* pa = static_cast<btDbvtProxy*>(na->data);
        auto* pb = static_cast<btDbvtProxy*>(nb->data);
        if (pa > pb) std::swap(pa, pb);
        cache->addOverlappingPair(pa, pb);
    }
};
} // namespace

Broadphase::Broadphase() {
    // Pairs are found once per step, tree against tree, rather than on every move.
    m_deferedcollide = true;
}

bool Broadphase::passive(const btCollisionObject& o) {
    return o.isStaticOrKinematicObject() &&
           !(o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                           void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                           btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
    const auto* object = static_cast<const btCollisionObject*>(userPtr);
    if (object && bodyOf(object) && passive(*object)) {
        // Straight into the fixed tree, where it stays.
        listRemove(proxy, m_stageRoots[proxy->stage]);
        m_sets[DYNAMIC_SET].remove(proxy->leaf);
        proxy->leaf = m_sets[FIXED_SET].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
        proxy->stage = STAGECOUNT;
        listAppend(proxy, m_stageRoots[STAGECOUNT]);
    }
    return proxy;
}

void Broadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    if (proxy->stage != STAGECOUNT) {
        btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    // A passive object: refit its leaf only once it leaves it, then with room to move.
    ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    if (!proxy->leaf->volume.Contain(aabb)) {
        aabb.Expand(btVector3(kPassiveMargin, kPassiveMargin, kPassiveMargin));
        m_sets[FIXED_SET].update(proxy->leaf, aabb);
    }
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    m_sets[DYNAMIC_SET].optimizeIncremental(1);
    m_sets[FIXED_SET].optimizeIncremental(1);
    PairCollector collector;
    collector.cache = m_paircache;
    m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, m_sets[FIXED_SET].m_root,
                                                 collector);
    m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, m_sets[DYNAMIC_SET].m_root,
                                                 collector);
    // Only pairs with an active side are kept, so they are few: check them all.
    btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
    for (int i = pairs.size() - 1; i >= 0; --i) {
        if (i >= pairs.size()) continue;
        auto* pa = static_cast<btDbvtProxy*>(pairs[i].m_pProxy0);
        auto* pb = static_cast<btDbvtProxy*>(pairs[i].m_pProxy1);
        if (!Intersect(pa->leaf->volume, pb->leaf->volume))
            m_paircache->removeOverlappingPair(pa, pb, dispatcher);
    }
    ++m_pid;
    performDeferredRemoval(dispatcher);
}

void DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!o->isStaticOrKinematicObject() && (m_forceUpdateAllAabbs || o->isActive())) updateSingleAabb(o);
    }
}

} // namespace hm::physics::detail
