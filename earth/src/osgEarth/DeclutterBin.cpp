#include <osgEarth/DeclutterBin>

#include <osg/Viewport>
#include <osgUtil/RenderLeaf>
#include <osgUtil/RenderStage>
#include <osgUtil/StateGraph>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace osgEarth {

namespace {

// Rides as the user data of an activated node's state set.
class DeclutterTag : public osg::Referenced
{
public:
    DeclutterTag(float priority, DeclutterBin::Grouping grouping) : priority(priority), grouping(grouping) {}
    float priority;
    DeclutterBin::Grouping grouping;
};

void registerBin()
{
    static std::once_flag once;
    std::call_once(once,
                   [] { osgUtil::RenderBin::addRenderBinPrototype(DeclutterBin::binName(), new DeclutterBin()); });
}

// The tag of the nearest activated state over a leaf. Only a state that
// draws through this bin can carry one: the others are passed without
// looking at their user data.
const DeclutterTag* tagOf(const osgUtil::RenderLeaf* leaf)
{
    for (const osgUtil::StateGraph* sg = leaf->_parent; sg; sg = sg->_parent) {
        const osg::StateSet* ss = sg->getStateSet();
        if (ss && ss->useRenderBinDetails() && ss->getBinName() == DeclutterBin::binName()) {
            if (const auto* tag = dynamic_cast<const DeclutterTag*>(ss->getUserData()))
                return tag;
        }
    }
    return nullptr;
}

struct Rect
{
    double x0 = std::numeric_limits<double>::max(), y0 = std::numeric_limits<double>::max();
    double x1 = -std::numeric_limits<double>::max(), y1 = -std::numeric_limits<double>::max();

    bool valid() const { return x0 < x1 && y0 < y1; }
    void expand(const Rect& r)
    {
        x0 = std::min(x0, r.x0);
        y0 = std::min(y0, r.y0);
        x1 = std::max(x1, r.x1);
        y1 = std::max(y1, r.y1);
    }
    // Overlap of some area; rectangles that only touch do not overlap.
    bool overlaps(const Rect& r) const { return x0 < r.x1 && r.x0 < x1 && y0 < r.y1 && r.y0 < y1; }
};

// The window rectangle of a leaf's bounds; invalid when any corner lies
// behind the eye. A flat box (a quad or a line of text) has four corners.
Rect windowRect(const osgUtil::RenderLeaf* leaf, const osg::Matrixd& window)
{
    Rect r;
    const osg::Drawable* drawable = leaf->getDrawable();
    if (!drawable || !leaf->_modelview || !leaf->_projection)
        return r;
    const osg::BoundingBox& bb = drawable->getBoundingBox();
    if (!bb.valid())
        return r;
    const osg::Matrixd mv(*leaf->_modelview);
    const osg::Matrixd mvpw = mv * osg::Matrixd(*leaf->_projection) * window;
    const unsigned corners = bb.zMin() == bb.zMax() ? 4u : 8u;
    for (unsigned i = 0; i < corners; ++i) {
        const osg::Vec3d corner(bb.corner(i));
        if ((corner * mv).z() >= 0.0)
            return Rect();
        const osg::Vec3d w = corner * mvpw;
        r.x0 = std::min(r.x0, w.x());
        r.y0 = std::min(r.y0, w.y());
        r.x1 = std::max(r.x1, w.x());
        r.y1 = std::max(r.y1, w.y());
    }
    return r;
}

// The rectangles of the units shown so far, in a grid of window cells so
// that a test looks only at rectangles nearby.
class ShownRects
{
public:
    bool overlaps(const Rect& r) const
    {
        bool hit = false;
        forCells(r, [&](long long cell) {
            auto found = _cells.find(cell);
            if (found == _cells.end())
                return;
            for (size_t i : found->second)
                hit = hit || _rects[i].overlaps(r);
        });
        return hit;
    }

    void add(const Rect& r)
    {
        const size_t index = _rects.size();
        _rects.push_back(r);
        forCells(r, [&](long long cell) { _cells[cell].push_back(index); });
    }

private:
    static constexpr double kCell = 64.0;
    // Rectangles reaching far off screen are clamped to a band around it.
    static constexpr double kLimit = 65536.0;

    template <class F>
    static void forCells(const Rect& r, F f)
    {
        auto cellOf = [](double v) {
            return static_cast<long long>(std::floor(std::clamp(v, -kLimit, kLimit) / kCell));
        };
        const long long cx0 = cellOf(r.x0), cx1 = cellOf(r.x1), cy0 = cellOf(r.y0), cy1 = cellOf(r.y1);
        for (long long cy = cy0; cy <= cy1; ++cy)
            for (long long cx = cx0; cx <= cx1; ++cx)
                f(cy * 1000003LL + cx);
    }

    std::vector<Rect> _rects;
    std::unordered_map<long long, std::vector<size_t>> _cells;
};

struct Unit
{
    float priority = 0.0f;
    float depth = std::numeric_limits<float>::max();
    size_t order = 0;
    Rect rect;
};

constexpr size_t kNone = std::numeric_limits<size_t>::max();

} // namespace

const char* DeclutterBin::binName()
{
    return "quorvia_declutter";
}

void DeclutterBin::activate(osg::Node* node, float priority, Grouping grouping)
{
    if (!node)
        return;
    activate(node->getOrCreateStateSet(), priority, grouping);
}

void DeclutterBin::activate(osg::StateSet* ss, float priority, Grouping grouping)
{
    if (!ss)
        return;
    registerBin();
    const int number = ss->useRenderBinDetails() ? ss->getBinNumber() : kDefaultBinNumber;
    ss->setRenderBinDetails(number, binName());
    // One bin for the whole view, wherever the node hangs.
    ss->setNestRenderBins(false);
    ss->setUserData(new DeclutterTag(priority, grouping));
}

void DeclutterBin::deactivate(osg::Node* node)
{
    osg::StateSet* ss = node ? node->getStateSet() : nullptr;
    if (!ss || !dynamic_cast<DeclutterTag*>(ss->getUserData()))
        return;
    ss->setUserData(nullptr);
    ss->setRenderBinToInherit();
    ss->setNestRenderBins(true);
}

bool DeclutterBin::isActive(const osg::Node* node)
{
    const osg::StateSet* ss = node ? node->getStateSet() : nullptr;
    return ss && dynamic_cast<const DeclutterTag*>(ss->getUserData()) != nullptr;
}

DeclutterBin::DeclutterBin() : osgUtil::RenderBin(SORT_BACK_TO_FRONT) {}

DeclutterBin::DeclutterBin(const DeclutterBin& rhs, const osg::CopyOp& copyop) : osgUtil::RenderBin(rhs, copyop) {}

void DeclutterBin::sortImplementation()
{
    copyLeavesFromStateGraphListToRenderLeafList();

    // Drawables with bins of their own (text asks for the transparent bin)
    // land in bins nested in this one: they declutter with the rest.
    std::vector<osgUtil::RenderBin*> bins{this};
    for (size_t b = 0; b < bins.size(); ++b) {
        for (auto& child : bins[b]->getRenderBinList()) {
            osgUtil::RenderBin* nested = child.second.get();
            if (!nested->getStateGraphList().empty())
                nested->copyLeavesFromStateGraphListToRenderLeafList();
            bins.push_back(nested);
        }
    }

    const osgUtil::RenderStage* stage = getStage();
    const osg::Viewport* viewport = stage ? stage->getViewport() : nullptr;
    if (viewport) {
        const osg::Matrixd window = viewport->computeWindowMatrix();
        // Every decluttered leaf with its unit's key, in the order culled.
        struct Entry
        {
            const DeclutterTag* tag;
            // What tells the units of one tag apart (null: the tag's node).
            const void* unit;
            size_t seq;
            size_t bin, leaf;
            Rect rect;
            float depth;
        };
        std::vector<Entry> entries;
        std::vector<std::vector<size_t>> unitOfLeaf;
        for (size_t b = 0; b < bins.size(); ++b) {
            const RenderLeafList& leaves = bins[b]->getRenderLeafList();
            // The unit of each leaf; kNone for leaves not decluttered.
            unitOfLeaf.emplace_back(leaves.size(), kNone);
            for (size_t i = 0; i < leaves.size(); ++i) {
                const osgUtil::RenderLeaf* leaf = leaves[i];
                const DeclutterTag* tag = tagOf(leaf);
                if (!tag)
                    continue;
                const Rect rect = windowRect(leaf, window);
                if (!rect.valid())
                    continue;
                const void* unit = nullptr;
                if (tag->grouping == EACH_DRAWABLE)
                    unit = leaf->getDrawable();
                else if (tag->grouping == EACH_TRANSFORM)
                    unit = leaf->_modelview.get();
                entries.push_back({tag, unit, entries.size(), b, i, rect, leaf->_depth});
            }
        }
        // The leaves of one unit side by side, in the order culled.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.tag != b.tag)
                return std::less<const DeclutterTag*>()(a.tag, b.tag);
            if (a.unit != b.unit)
                return std::less<const void*>()(a.unit, b.unit);
            return a.seq < b.seq;
        });
        std::vector<Unit> units;
        for (size_t e = 0; e < entries.size(); ++e) {
            const Entry& entry = entries[e];
            if (e == 0 || entry.tag != entries[e - 1].tag || entry.unit != entries[e - 1].unit) {
                Unit unit;
                unit.priority = entry.tag->priority;
                unit.order = entry.seq;
                units.push_back(unit);
            }
            Unit& unit = units.back();
            unit.rect.expand(entry.rect);
            unit.depth = std::min(unit.depth, entry.depth);
            unitOfLeaf[entry.bin][entry.leaf] = units.size() - 1;
        }

        std::vector<size_t> ranked(units.size());
        for (size_t u = 0; u < units.size(); ++u)
            ranked[u] = u;
        std::sort(ranked.begin(), ranked.end(), [&units](size_t ia, size_t ib) {
            const Unit& a = units[ia];
            const Unit& b = units[ib];
            if (a.priority != b.priority)
                return a.priority > b.priority;
            if (a.depth != b.depth)
                return a.depth < b.depth;
            return a.order < b.order;
        });
        std::vector<bool> hidden(units.size(), false);
        ShownRects shown;
        for (size_t u : ranked) {
            if (shown.overlaps(units[u].rect))
                hidden[u] = true;
            else
                shown.add(units[u].rect);
        }
        for (size_t b = 0; b < bins.size(); ++b) {
            RenderLeafList& leaves = bins[b]->getRenderLeafList();
            RenderLeafList kept;
            kept.reserve(leaves.size());
            for (size_t i = 0; i < leaves.size(); ++i) {
                const size_t u = unitOfLeaf[b][i];
                if (u == kNone || !hidden[u])
                    kept.push_back(leaves[i]);
            }
            leaves.swap(kept);
        }
    }

    std::stable_sort(_renderLeafList.begin(), _renderLeafList.end(),
                     [](const osgUtil::RenderLeaf* a, const osgUtil::RenderLeaf* b) { return a->_depth > b->_depth; });
}

} // namespace osgEarth
