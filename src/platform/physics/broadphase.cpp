/*
 * Adds and removes proxies in Bullet's two bounding-volume trees while recycling their memory.
 * createProxy takes a block from proxies_ and, through insertLeaf and takeNode, nodes from nodes_;
 * destroyProxy sends them back through removeLeaf and keepNode. When a pool is empty, Bullet's
 * aligned allocator supplies the block, so the room given at construction is a starting size and
 * not a limit. The trees, stage lists and pair cache belong to the base class and must be left as
 * its other methods expect.
 */
#include "platform/physics/broadphase.hpp"

#include <new>

namespace cb {

namespace {

// Tree nodes and proxies are Bullet's own blocks, so the tree may free any node it holds.
void* newBlock(std::size_t size) { return btAlignedAlloc(size, 16); }

// Needs a node with a parent, so it must not be called on the root.
int indexOf(const btDbvtNode* node) { return node->parent->childs[1] == node; }

// links[0] is the previous item and links[1] the next; the item goes in at the head.
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0]) item->links[0]->links[1] = item->links[1];
    else list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// Pairs the new proxy with every one whose box it overlaps, as the broadphase does.
struct NewPairs final : btDbvt::ICollide {
    btDbvtBroadphase* broadphase;
    btDbvtProxy* proxy;
    NewPairs(btDbvtBroadphase* b, btDbvtProxy* p) : broadphase(b), proxy(p) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        // The new leaf is already in the tree being searched, so it meets itself here.
        if (a == b) return;
        auto* pa = static_cast<btDbvtProxy*>(a->data);
        auto* pb = static_cast<btDbvtProxy*>(b->data);
        broadphase->m_paircache->addOverlappingPair(pa, pb);
        ++broadphase->m_newpairs;
    }
    void Process(const btDbvtNode* n) override { Process(n, proxy->leaf); }
};

}  // namespace

RecyclingBroadphase::RecyclingBroadphase(int room) {
    // A tree of n leaves has n - 1 inner nodes, hence two nodes per proxy. The extra reserve lets
    // blocks allocated later come back without growing the vectors at once.
    proxies_.reserve(static_cast<std::size_t>(room) * 4);
    nodes_.reserve(static_cast<std::size_t>(room) * 8);
    for (int k = 0; k < room; ++k) proxies_.push_back(newBlock(sizeof(btDbvtProxy)));
    for (int k = 0; k < room * 2; ++k) nodes_.push_back(new (newBlock(sizeof(btDbvtNode))) btDbvtNode());
}

RecyclingBroadphase::~RecyclingBroadphase() {
    for (void* p : proxies_) btAlignedFree(p);
    for (btDbvtNode* n : nodes_) btAlignedFree(n);
}

btDbvtNode* RecyclingBroadphase::takeNode(btDbvt& tree, btDbvtNode* parent, void* data) {
    btDbvtNode* node;
    if (tree.m_free) {
        node = tree.m_free;
        tree.m_free = nullptr;
    } else if (!nodes_.empty()) {
        node = nodes_.back();
        nodes_.pop_back();
    } else {
        node = new (newBlock(sizeof(btDbvtNode))) btDbvtNode();
    }
    node->parent = parent;
    node->data = data;
    // In Bullet a null childs[1] marks a leaf, and data shares storage with childs[0], so an inner
    // node must get its children after this. The volume is left for the caller to fill.
    node->childs[1] = nullptr;
    return node;
}

void RecyclingBroadphase::keepNode(btDbvtNode* node) { nodes_.push_back(node); }

// The tree's own insertion: down to the leaf nearest the new volume, a new parent for both.
btDbvtNode* RecyclingBroadphase::insertLeaf(btDbvt& tree, const btDbvtVolume& volume, void* data) {
    btDbvtNode* leaf = takeNode(tree, nullptr, data);
    leaf->volume = volume;
    if (!tree.m_root) {
        tree.m_root = leaf;
        leaf->parent = nullptr;
    } else {
        btDbvtNode* root = tree.m_root;
        while (!root->isleaf()) root = root->childs[Select(leaf->volume, root->childs[0]->volume, root->childs[1]->volume)];
        btDbvtNode* prev = root->parent;
        btDbvtNode* node = takeNode(tree, prev, nullptr);
        Merge(leaf->volume, root->volume, node->volume);
        if (prev) {
            // indexOf reads root->parent, so this has to come before root is hung under the new
            // node.
            prev->childs[indexOf(root)] = node;
            node->childs[0] = root;
            root->parent = node;
            node->childs[1] = leaf;
            leaf->parent = node;
            do {
                // Ancestors grow only until one already contains the new volume; those above it
                // then contain it too.
                if (!prev->volume.Contain(node->volume)) Merge(prev->childs[0]->volume, prev->childs[1]->volume, prev->volume);
                else break;
                node = prev;
            } while ((prev = node->parent) != nullptr);
        } else {
            node->childs[0] = root;
            root->parent = node;
            node->childs[1] = leaf;
            leaf->parent = node;
            tree.m_root = node;
        }
    }
    ++tree.m_leaves;
    return leaf;
}

// The tree's own removal: the leaf's parent gives way to its sibling; both nodes are kept.
void RecyclingBroadphase::removeLeaf(btDbvt& tree, btDbvtNode* leaf) {
    if (leaf == tree.m_root) {
        tree.m_root = nullptr;
    } else {
        btDbvtNode* parent = leaf->parent;
        btDbvtNode* prev = parent->parent;
        btDbvtNode* sibling = parent->childs[1 - indexOf(leaf)];
        if (prev) {
            prev->childs[indexOf(parent)] = sibling;
            sibling->parent = prev;
            keepNode(parent);
            while (prev) {
                const btDbvtVolume before = prev->volume;
                Merge(prev->childs[0]->volume, prev->childs[1]->volume, prev->volume);
                // Boxes above the removed leaf may shrink; once one comes out unchanged, those
                // above it need no update either.
                if (NotEqual(before, prev->volume)) prev = prev->parent;
                else break;
            }
        } else {
            tree.m_root = sibling;
            sibling->parent = nullptr;
            keepNode(parent);
        }
    }
    keepNode(leaf);
    --tree.m_leaves;
}

btBroadphaseProxy* RecyclingBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                                    void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                    btDispatcher* /*dispatcher*/) {
    void* storage;
    if (proxies_.empty()) {
        storage = newBlock(sizeof(btDbvtProxy));
    } else {
        storage = proxies_.back();
        proxies_.pop_back();
    }
    auto* proxy = new (storage) btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    const btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    proxy->stage = m_stageCurrent;
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = insertLeaf(m_sets[0], aabb, proxy);
    listAppend(proxy, m_stageRoots[m_stageCurrent]);
    // With deferred collision no pairs are looked for here; otherwise both trees are searched, as
    // the new box may overlap proxies in either.
    if (!m_deferedcollide) {
        NewPairs pairs(this, proxy);
        m_sets[0].collideTV(m_sets[0].m_root, aabb, pairs);
        m_sets[1].collideTV(m_sets[1].m_root, aabb, pairs);
    }
    return proxy;
}

void RecyclingBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    // A stage of STAGECOUNT marks a proxy that Bullet has moved to its second, fixed tree; the
    // leaf must be removed from the tree that holds it.
    removeLeaf(m_sets[proxy->stage == STAGECOUNT ? 1 : 0], proxy->leaf);
    listRemove(proxy, m_stageRoots[proxy->stage]);
    // Pairs point at the proxy, so they go before its destructor runs and its block is offered for
    // reuse.
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    proxy->~btDbvtProxy();
    proxies_.push_back(proxy);
    m_needcleanup = true;
}

}  // namespace cb
