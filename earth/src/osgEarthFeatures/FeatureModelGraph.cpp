/*
 * Compiles a feature source into scene graph nodes on a worker thread and hands the result to the
 * scene in small steps. start launches run, which reads, filters, styles and compiles the
 * features, then publishes style groups and their batches under _mutex and sets _finished. From
 * then on the update callback calls attachResult, which moves one piece per call under the range
 * node. _cancelled is polled by the worker, so cancelling takes effect between features or batches
 * and not in the middle of a compile.
 */
#include <osgEarthFeatures/FeatureModelGraph>

#include <osgEarth/Map>
#include <osgEarth/Notify>
#include <osgEarth/StateSetCache>
#include <osgEarthFeatures/ElevationResolver>
#include <osgEarthFeatures/FeatureSourceLayer>
#include <osgEarthFeatures/Session>

#include <osg/NodeCallback>
#include <osg/NodeVisitor>
#include <osg/StateSet>
#include <osgUtil/Optimizer>

#include <cfloat>
#include <chrono>
#include <map>

namespace osgEarth {
namespace Features {

namespace {

// Features compiled in one piece; the worker looks for a cancel between pieces.
const size_t kBatchSize = 1000;

// The expression is taken by value because set writes into it: one feature's attribute values must
// not stay behind in the selector's expression for the next feature.
std::string evalStyleName(Symbology::StringExpression expr, const Feature* feature)
{
    for (const auto& var : expr.variables())
        expr.set(var, feature->getString(var.first));
    return expr.eval();
}

} // namespace

class FeatureModelGraph::UpdateCallback : public osg::NodeCallback
{
public:
    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        if (FeatureModelGraph* graph = dynamic_cast<FeatureModelGraph*>(node))
            graph->attachResult();
        // A node callback replaces the default traversal, so without this call the update visitor
        // would not reach the children or any nested callback.
        traverse(node, nv);
    }
};

// An inline "features" block takes precedence over a "feature_source" name. On each error path out
// stays null, since it is cleared first and assigned just before a successful return.
Status FeatureModelGraph::openFeatureSource(const Config& layerConf, const Map* map, const osgDB::Options* readOptions,
                                            osg::ref_ptr<FeatureSource>& out)
{
    out = nullptr;
    if (const Config* features = layerConf.child_ptr("features")) {
        const FeatureSourceOptions options{ConfigOptions(*features)};
        if (options.getDriver().empty())
            return Status(Status::ConfigurationError, "The \"features\" block names no driver");
        osg::ref_ptr<FeatureSource> source = FeatureSourceFactory::create(options);
        if (!source.valid())
            return Status(Status::ServiceUnavailable, "No feature source driver \"" + options.getDriver() + "\"");
        const Status status = source->open(readOptions);
        if (status.isError())
            return status;
        out = source;
        return Status::OK();
    }
    const std::string name = layerConf.value("feature_source");
    if (name.empty())
        return Status(Status::ConfigurationError, "The layer names no features (a \"features\" block or "
                                                  "\"feature_source\")");
    // A map is needed just for the lookup by name, so a caller whose config holds a "features"
    // block may pass null.
    if (!map)
        return Status(Status::ResourceUnavailable, "The feature source layer \"" + name + "\" is not in a map");
    FeatureSourceLayer* layer = dynamic_cast<FeatureSourceLayer*>(map->getLayerByName(name));
    if (!layer)
        return Status(Status::ResourceUnavailable, "The map has no feature source layer \"" + name + "\"");
    // The layer is opened before its source is asked for, because opening is what creates that
    // source.
    if (layer->open().isError())
        return layer->getStatus();
    if (!layer->getFeatureSource())
        return Status(Status::ResourceUnavailable, "The feature source layer \"" + name + "\" is disabled");
    out = layer->getFeatureSource();
    return Status::OK();
}

// A source passed in is used as it is; with null, one is opened from the config. The returned
// graph has no reference yet, so the caller has to put it in a ref_ptr. A null return means
// outStatus tells why.
FeatureModelGraph* FeatureModelGraph::createForLayer(const Config& layerConf, FeatureSource* source, const Map* map,
                                                     const osgDB::Options* readOptions, Status& outStatus)
{
    // Holds a freshly opened source alive until the graph's constructor has taken it.
    osg::ref_ptr<FeatureSource> src = source;
    if (!src.valid()) {
        outStatus = openFeatureSource(layerConf, map, readOptions, src);
        if (outStatus.isError())
            return nullptr;
    }
    outStatus = Status::OK();
    return new FeatureModelGraph(map, src.get(), layerConf, readOptions);
}

// The spatial reference and the geocentric flag are read from the map here, so the worker can use
// them even after the map is gone. With a null map _mapSRS stays null, and run ends with an error
// status instead of compiling.
FeatureModelGraph::FeatureModelGraph(const Map* map, FeatureSource* source, const Config& layerConf,
                                     const osgDB::Options* readOptions)
    : _map(map), _mapSRS(map ? map->getSRS() : nullptr), _geocentric(map ? map->isGeocentric() : true), _source(source),
      _compilerOptions(ConfigOptions(layerConf)), _readOptions(readOptions), _lod(new osg::LOD())
{
    setName("osgEarth::Features::FeatureModelGraph");
    if (layerConf.hasChild("styles"))
        _styles = new Symbology::StyleSheet(layerConf.child("styles"));
    if (layerConf.hasChild("filters"))
        _filters = FeatureFilterChain::create(layerConf.child("filters"), readOptions);
    if (const Config* indexing = layerConf.child_ptr("feature_indexing")) {
        if (indexing->value("enabled", "true") != "false")
            _index = new FeatureSourceIndex();
    }

    double minRange = layerConf.value("min_range", 0.0);
    double maxRange = layerConf.value("max_range", static_cast<double>(FLT_MAX));
    // Written as a negated comparison so that NaN is caught along with negative values, which a
    // plain "less than zero" test would let through.
    if (!(minRange >= 0.0))
        minRange = 0.0;
    // An empty or reversed range becomes open-ended: a minimum of 500 with a maximum of 200 gives
    // 500 to FLT_MAX.
    if (!(maxRange > minRange))
        maxRange = FLT_MAX;
    // The layer's drawing switches: "lighting" (off turns lighting off),
    // "backface_culling" and "alpha_blending", on unless the block says no.
    osg::StateSet* ss = getOrCreateStateSet();
    // Lighting is set just when it is turned off; otherwise the node inherits whatever its parents
    // say. Face culling below is different, being written as on or off in either case.
    if (!layerConf.value("lighting", true))
        ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    ss->setMode(GL_CULL_FACE,
                layerConf.value("backface_culling", true) ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
    if (layerConf.value("alpha_blending", true)) {
        ss->setMode(GL_BLEND, osg::StateAttribute::ON);
        // Blended geometry has to be drawn after the opaque geometry and sorted by depth, which is
        // what the transparent bin does.
        ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    }

    _lod->setName("ranges");
    // Range 0 is stored before the node has a child. attachResult reads it back from here when it
    // adds the result, so the two must keep using the same index.
    _lod->setRange(0, static_cast<float>(minRange), static_cast<float>(std::min<double>(maxRange, FLT_MAX)));
    addChild(_lod.get());
    setUpdateCallback(new UpdateCallback());
}

FeatureModelGraph::~FeatureModelGraph()
{
    // The worker holds a reference while it runs: here it is done or ending.
    if (_worker.joinable()) {
        // A thread cannot join itself, so if the worker dropped the last reference the thread is
        // detached. Destroying a std::thread that is still joinable would end the program.
        if (_worker.get_id() == std::this_thread::get_id())
            _worker.detach();
        else
            _worker.join();
    }
}

void FeatureModelGraph::start()
{
    bool expected = false;
    // The exchange lets a single caller through, even when several threads call at once. _started
    // is not reset, so a graph compiles one time at most.
    if (!_started.compare_exchange_strong(expected, true))
        return;
    // The worker keeps the graph alive until it is done, so the graph may
    // end on the worker thread when everything else let go of it.
    osg::ref_ptr<FeatureModelGraph> self = this;
    _worker = std::thread([self] { self->run(); });
}

// Returns at once, and the worker may still be running afterwards. Use stop to wait for its end.
void FeatureModelGraph::cancel()
{
    _cancelled = true;
}

void FeatureModelGraph::stop()
{
    _cancelled = true;
    // The thread check keeps the worker from waiting for itself. For other callers the wait can
    // last as long as the batch now being compiled.
    if (_worker.joinable() && _worker.get_id() != std::this_thread::get_id())
        _worker.join();
}

// True means the worker has finished, which includes failure and cancellation, so ask getStatus
// for the outcome. It does not mean that the nodes are attached. False means the time ran out, as
// it also does when start was not called.
bool FeatureModelGraph::waitUntilCompiled(double seconds) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _finished.load(); });
}

Status FeatureModelGraph::getStatus() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _status;
}

// Returns true once nothing is left to attach. With three batches, call one adds the empty groups,
// calls two to four add a batch each, and the fourth returns true. After a failed compile there is
// nothing to add, so the first call returns true.
bool FeatureModelGraph::attachResult()
{
    if (_attached)
        return true;
    // Checked before the lock is taken, so update traversals pass quickly while the worker is
    // still compiling.
    if (!_finished)
        return false;
    // The first call hangs the (empty) style groups under the range node;
    // each call after adds one compiled batch, so that no single frame
    // uploads the whole result to the graphics card.
    std::lock_guard<std::mutex> lock(_mutex);
    if (_result.valid()) {
        _lod->addChild(_result.get(), _lod->getMinRange(0), _lod->getMaxRange(0));
        _result = nullptr;
    } else if (!_pending.empty()) {
        _pending.front().first->addChild(_pending.front().second.get());
        _pending.pop_front();
    }
    if (!_result.valid() && _pending.empty())
        _attached = true;
    return _attached;
}

// Sharing equal state sets has to come first: the merge joins geometries only when they use the
// same state set, so in the other order fewer would be joined.
void FeatureModelGraph::mergeBatch(osg::Node* batch)
{
    if (!batch)
        return;
    osg::ref_ptr<StateSetCache> cache = new StateSetCache();
    cache->optimize(batch);
    osgUtil::Optimizer::MergeGeometryVisitor merge;
    // Caps the size of a merged geometry so that one batch does not grow into a single huge vertex
    // array.
    merge.setTargetMaximumNumberOfVertices(100000);
    batch->accept(merge);
}

// Returns a group without a reference, or null when cancelled, so the caller must take it into a
// ref_ptr. Without an index, 2500 features are compiled as pieces of 1000, 1000 and 500; with an
// index they are compiled one at a time.
osg::Node* FeatureModelGraph::compileGroup(GeometryCompiler& compiler, FeatureList& features,
                                           const Symbology::Style& style, const FilterContext& context)
{
    osg::ref_ptr<osg::Group> group = new osg::Group();
    FeatureList batch;
    auto flush = [&] {
        if (batch.empty())
            return;
        osg::ref_ptr<osg::Node> node = compiler.compile(batch, style, context);
        // The latest non-empty message replaces earlier ones, and run reports it at the end. An
        // empty message leaves the note from a previous batch in place.
        if (!compiler.getStatus().message().empty())
            _compileNote = compiler.getStatus().message();
        if (node.valid()) {
            mergeBatch(node.get());
            group->addChild(node.get());
        }
        // Counts features handed to the compiler, whether or not a node came out of it.
        _numFeatures += static_cast<unsigned>(batch.size());
        batch.clear();
    };
    for (const osg::ref_ptr<Feature>& f : features) {
        if (_cancelled)
            return nullptr;
        if (_index.valid()) {
            // Indexed: one tagged group per feature.
            FeatureList one{f};
            // These nodes do not go through mergeBatch or share a compile with other features, so
            // that each tag covers the geometry of exactly one feature.
            osg::ref_ptr<osg::Node> node = compiler.compile(one, style, context);
            ++_numFeatures;
            if (!node.valid())
                continue;
            osg::ref_ptr<osg::Group> tagged = new osg::Group();
            tagged->addChild(node.get());
            _index->tagNode(tagged.get(), f.get());
            group->addChild(tagged.get());
            continue;
        }
        batch.push_back(f);
        if (batch.size() >= kBatchSize)
            flush();
    }
    // Compiles the remainder. When the count is a multiple of kBatchSize the batch is empty here
    // and flush does nothing.
    flush();
    group->setName(style.getName());
    return group.release();
}

// Body of the worker thread. It builds a tree of result, style groups and compiled nodes in local
// variables and touches the state shared with attachResult only in the locked block at the end.
void FeatureModelGraph::run()
{
    const auto t0 = std::chrono::steady_clock::now();
    Status status;
    osg::ref_ptr<osg::Group> result = new osg::Group();
    result->setName("features");

    if (!_source.valid() || !_source->getFeatureProfile()) {
        status = Status(Status::ResourceUnavailable, "The feature source is not open");
    } else if (!_mapSRS.valid()) {
        status = Status(Status::ResourceUnavailable, "The layer is on no map");
    } else {
        // Heights from the map's elevation layers while the map lasts.
        osg::ref_ptr<const Map> map;
        _map.lock(map);
        ElevationResolver resolver(map.get());
        // The strong reference is given up once the resolver is built, so this function does not
        // itself hold the map through a long compile.
        map = nullptr;
        osg::ref_ptr<Session> session = new Session(nullptr, _styles.get(), _readOptions.get());
        session->setMapSRS(_mapSRS.get(), _geocentric);
        // The session receives the address of a local object. The resolver must stay declared
        // before the session, so that it is destroyed after this function lets go of the session.
        session->setTerrainResolver(&resolver);
        GeometryCompiler compiler(_compilerOptions, session.get());
        FilterContext context(_source->getFeatureProfile());
        context.setDBOptions(_readOptions.get());

        const Symbology::Style defaultStyle = _styles.valid() ? *_styles->getDefaultStyle() : Symbology::Style();

        // Collects the features of one query and runs the layer's filters over the whole list.
        // After a cancel the list may be incomplete, but compileGroup and the final status check
        // then discard it.
        auto read = [&](const Symbology::Query& query, FeatureList& out) {
            osg::ref_ptr<FeatureCursor> cursor = _source->createFeatureCursor(query);
            while (cursor.valid() && cursor->hasMore() && !_cancelled) {
                osg::ref_ptr<Feature> f = cursor->nextFeature();
                if (f.valid())
                    out.push_back(f);
            }
            // The layer's own filters run before the features are styled.
            if (_filters.valid() && !_filters->empty()) {
                // A copy for this query, so that neither the query nor changes made by a filter
                // carry over into the next read.
                FilterContext fc = context;
                fc.setQuery(query);
                _filters->push(out, fc);
            }
        };
        // Takes a ref_ptr by value, which adopts the bare pointer from compileGroup. A null result
        // is ignored, and a group without children is freed on return.
        auto add = [&](osg::ref_ptr<osg::Node> node) {
            if (node.valid() && node->asGroup() && node->asGroup()->getNumChildren() > 0)
                result->addChild(node.get());
        };

        // Without selectors there is a single pass: an unrestricted query compiled with the
        // default style.
        if (!_styles.valid() || _styles->selectors().empty()) {
            FeatureList features;
            read(Symbology::Query(), features);
            add(compileGroup(compiler, features, defaultStyle, context));
        } else {
            // Selectors are independent passes over the source, so a feature matched by two of
            // them is compiled twice, once in each style.
            for (const Symbology::StyleSelector& selector : _styles->selectors()) {
                if (_cancelled)
                    break;
                FeatureList features;
                read(selector.query().isSet() ? selector.query().get() : Symbology::Query(), features);
                if (selector.styleExpression().isSet()) {
                    // One style per feature, named by the expression.
                    std::map<std::string, FeatureList> byStyle;
                    for (const osg::ref_ptr<Feature>& f : features)
                        byStyle[evalStyleName(selector.styleExpression().get(), f.get())].push_back(f);
                    for (auto& entry : byStyle) {
                        // A name the sheet does not know falls back to the default style, so its
                        // features are still drawn.
                        const Symbology::Style* style = _styles->getStyle(entry.first);
                        add(compileGroup(compiler, entry.second, style ? *style : defaultStyle, context));
                    }
                } else {
                    const Symbology::Style* style = _styles->getStyle(selector.getSelectedStyleName());
                    add(compileGroup(compiler, features, style ? *style : defaultStyle, context));
                }
            }
        }
        // Tested after the loops, so a cancel that arrives late also discards a complete result. A
        // compiler note is weaker: it goes out with the code NoError.
        if (_cancelled)
            status = Status(Status::GeneralError, "The compile was cancelled");
        else if (!_compileNote.empty())
            status = Status(Status::NoError, _compileNote);
    }

    {
        // Status, batches and result are filled under one lock, with _finished set last.
        // attachResult tests _finished first and so does not see a half-filled queue.
        std::lock_guard<std::mutex> lock(_mutex);
        _status = status;
        if (status.isOK()) {
            // The batches wait apart, to be attached one by one.
            for (unsigned i = 0; i < result->getNumChildren(); ++i) {
                osg::Group* styleGroup = result->getChild(i)->asGroup();
                for (unsigned j = 0; styleGroup && j < styleGroup->getNumChildren(); ++j)
                    _pending.emplace_back(styleGroup, styleGroup->getChild(j));
                // The groups are emptied after the queue has taken its references; the other way
                // round the batches would be destroyed. Each group then enters the scene empty and
                // gets its batches back one by one.
                if (styleGroup)
                    styleGroup->removeChildren(0, styleGroup->getNumChildren());
            }
            _result = result;
        }
        _seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Set while the mutex is held, so that waitUntilCompiled cannot test the flag, miss the
        // notification and sleep on.
        _finished = true;
    }
    _done.notify_all();
    // A cancel is asked for by the caller and so is not reported as a warning.
    if (status.isError() && !_cancelled)
        OE_WARN << "Feature compile: " << status.toString() << std::endl;
}

} // namespace Features
} // namespace osgEarth
