#pragma once
// Option-table builders: the schema of every osgEarth layer, tile source,
// feature source, terrain engine, extension and cache option that a property
// tree edits, and of the system's own scene objects. Each builder takes the
// group that receives its rows first and returns a new table; most end with a
// bool whose meaning is given beside it.
#include "keyPropert.h"

#include <QObject>

class PublicPropertMaps : public QObject
{
    Q_OBJECT
public:
    PublicPropertMaps();
    ~PublicPropertMaps() override;

    // Settings of the main settings file that supply the defaults of the proxy
    // block's user name ("quorvia" while unset) and password (empty while unset).
    static const char* const proxyUserNameSetting;
    static const char* const proxyPasswordSetting;

    // Layer bases: Layer, VisibleLayer, TerrainLayerOptions and their blocks.
    static PropertyMaps initLayerPropertyMaps(QString group);
    static PropertyMaps initVisibleLayerPropertyMaps(QString group);
    static PropertyMaps initTerrainLayerOptionsPropertyMaps(QString group);
    static PropertyMaps initProxySettingsPropertyMaps(QString group);
    // `required` marks the block row and its `usage` row required.
    static PropertyMaps initCachePolicyPropertyMaps(QString group, bool required);

    // Tile source base and tiling profile. `asBlock` true: a profile block under
    // `profileKey`; false: one enum row `profileKey` of well-known profile names.
    static PropertyMaps initTileSourceOptionsPropertyMaps(QString group);
    static PropertyMaps initProfileOptionsPropertyMaps(QString group, QString profileKey, bool asBlock);

    // Image layer with its colour filter chain.
    static PropertyMaps initImageLayerOptionsPropertyMaps(QString group);
    static PropertyMaps initColorFilterChainPropertyMaps(QString group);

    // File and tile-store drivers; `merge` adds the tile source base rows.
    static PropertyMaps initGDALOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initTMSOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initXYZOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initMBTilesTileSourceOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initTileCacheOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initTileIndexOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initQuadKeyOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initVPBOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initRefreshOptionsPropertyMaps(QString group, bool merge);

    // Web service drivers; `merge` adds the tile source base rows (after the
    // driver's own rows for Google, Tdt and bgc, before them for the others).
    static PropertyMaps initWMSOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initWCSOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initArcGISOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initBingOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initGoogleOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initYahooOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initTdtOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initTileServiceOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initBgcOptionsPropertyMaps(QString group, bool merge);

    // Generated image drivers. `merge` adds the base rows (AGG-lite: the feature
    // tile source rows; sky view: its self-referring block row, the base rows
    // always; other noise: nothing).
    static PropertyMaps initDebugOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initAGGLiteOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initNoiseOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initOtherNoiseOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initOSGOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initSkyViewOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initHeatmapOptionsPropertyMaps(QString group, bool merge);

    // Cache drivers; the bool has no effect.
    static PropertyMaps initFileSystemCacheOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initLevelDBCacheOptionsPropertyMaps(QString group, bool merge);

    // Land cover, land use, road surface, video, splat mask and template material.
    static PropertyMaps initLandCoverOptionsPropertyMaps(QString group);
    static PropertyMaps initCoveragesPropertyMaps(QString group);
    static PropertyMaps initCoveragePropertyMaps(QString group);
    // `mappingValue` true: a mapping maps a class to a value; false: to an amplitude.
    static PropertyMaps initLandCoverMappingsPropertyMaps(QString group, bool mappingValue);
    static PropertyMaps initMappingPropertyMaps(QString group, bool mappingValue);
    static PropertyMaps initLandUseOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initImageLayersPropertyMaps(QString group);
    static PropertyMaps initRoadSurfaceLayerOptionsPropertyMaps(QString group);
    static PropertyMaps initVideoLayerOptionsPropertyMaps(QString group);
    static PropertyMaps initSplatMaskOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initTemplateMatClassOptionsPropertyMaps(QString group, bool merge);

    // Model and mask layers and the viewpoint block.
    static PropertyMaps initModelLayerOptionsPropertyMaps(QString group);
    static PropertyMaps initMaskLayerOptionsPropertyMaps(QString group);
    static PropertyMaps initViewPointPropertyMaps(QString group);

    // Elevation layers. `block` puts a block row named after the group first.
    static PropertyMaps initElevationLayerOptionsPropertyMaps(QString group, bool block);
    // The whole table of an elevation layer (rows under the group "elevation")
    // with the rows of its driver; `block` adds the row `elevation` to `group`.
    static PropertyMaps getElevationPropertyMaps(QString group, QString driver, bool block);
    // Adds the table of an elevation driver under "elevation"; `merge` true adds
    // the driver's base rows and the viewpoint block, false prunes the layer rows.
    static void addElevationDriverQPropertMaps(PropertyMaps& table, QString driver, bool merge);
    static PropertyMaps initFractalElevationOptionsPropertyMaps(QString group);
    static PropertyMaps initFeatureElevationOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initRoadhfOptionsPropertyMaps(QString group, bool merge);

    // Terrain engines; `merge` adds the common terrain options first.
    static PropertyMaps initTerrainOptionsPropertyMaps(QString group);
    static PropertyMaps initMPTerrainEngineOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initRexTerrainEngineOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initBYOTerrainEngineOptionsPropertyMaps(QString group, bool merge);

    // Terrain effect extensions; the bool has no effect.
    static PropertyMaps initTerrainShaderOptionsPropertyMaps(QString group, bool flag);
    static PropertyMaps initBumpMapOptionsPropertyMaps(QString group, bool flag);

    // Feature sources. The base rows go to "feature_source" when that is the
    // group, else to "features"; `merge` adds the block row `features` to `group`.
    static PropertyMaps initFeatureSourceOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initFeatureSourceIndexOptionsMaps(QString group);
    static PropertyMaps initFeatureTileSourceOptionsPropertyMaps(QString group);
    static PropertyMaps initOGRFeatureOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initTFSFeatureOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initWFSFeatureOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initXYZFeatureOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initMVTFeatureOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initRasterFeatureOptionsPropertyMaps(QString group, bool merge);
    // Adds the tables of a feature driver under "features". An empty driver
    // means the driver of the previous call (GUI thread only).
    static void addFeaturesQPropertMaps(PropertyMaps& table, QString driver);

    // Feature filters.
    static PropertyMaps initFiltersPropertyMaps(QString group);
    static PropertyMaps initIntersectPropertyMaps(QString group);
    static PropertyMaps initIntersectFeatureFilterOptionsPropertyMaps(QString group, bool merge);

    // Feature models. `merge` adds the base tables; without it the geometry
    // model and feature mask tables are empty.
    static PropertyMaps initFeatureModelOptionsPropertyMaps(QString group);
    static PropertyMaps initFadeOptionsMaps(QString group);
    static PropertyMaps initLayoutPropertyMaps(QString group);
    static PropertyMaps initFeatureModelSourceOptionsPropertyMaps(QString group);
    static PropertyMaps initGeometryCompilerOptionsPropertyMaps(QString group);
    static PropertyMaps initFeatureGeomModelOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initFeatureMaskOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initFeatureStencilModelOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initFeatureSubModelOptionsPropertyMaps(QString group, bool merge);

    // Graticule layers (no `is2d3d` row).
    static PropertyMaps initGARSGraticuleOptionsPropertyMaps(QString group);
    static PropertyMaps initGeodeticGraticuleOptionsPropertyMaps(QString group);
    static PropertyMaps initMgrsGraticuleOptionsPropertyMaps(QString group);
    static PropertyMaps initUtmGraticuleOptionsPropertyMaps(QString group);

    // Model sources and the system's simple and animated models; `merge` puts
    // the base rows first.
    static PropertyMaps initModelSourceOptionsPropertyMaps(QString group);
    static PropertyMaps initSimpleModelOptionsPropertyMaps(QString group, bool merge);
    static PropertyMaps initAnimateModelOptionsPropertyMaps(QString group, bool merge);

    // Effect blocks of scene objects: `nested` true puts a block row into
    // `group` and the rows into a group named after the block.
    static PropertyMaps initModelBillboardPropertyMaps(QString group, bool nested, QString blockName);
    static PropertyMaps initViewAnalysePropertyMaps(QString group, bool nested);
    static PropertyMaps initElectromagneticWavePropertyMaps(QString group, bool nested);
    static PropertyMaps initScanningPropertyMaps(QString group, bool nested);
    static PropertyMaps initSearchingingPropertyMaps(QString group, bool nested);
    static PropertyMaps initMutableCylinderPropertyMaps(QString group, bool nested);
    static PropertyMaps initScanRadarPropertyMaps(QString group, bool nested);
    static PropertyMaps initScanSatellitePropertyMaps(QString group, bool nested);
    static PropertyMaps initErrorPipePropertyMaps(QString group, bool nested);
    static PropertyMaps initAnimationPropertyMaps(QString group, QStringList pathNames, bool nested);
    static PropertyMaps initTritonWakeGeneratorPropertyMaps(QString group, bool nested);

    // Colour ramp image driver over an elevation child of driver `elevationDriver`.
    static PropertyMaps initColorRampOptionsPropertyMaps(QString group, QString elevationDriver, bool merge);
};
