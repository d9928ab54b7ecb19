#pragma once
// What the benchmarks share: frame-time statistics and a viewer drawing into
// an off-screen buffer (a window when the display has no pbuffers).
#include <osgViewer/Viewer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace bench {

// The p-quantile (0..1) of the values, 0 for none.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * v.size())) - 1);
    return v[i];
}

// The resident memory of this process in MiB.
inline double residentMiB()
{
    long long size = 0, pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &size, &pages) != 2)
            pages = 0;
        std::fclose(f);
    }
    return pages * 4096.0 / 1048576.0;
}

// Gives the viewer's camera a width x height graphics context with a 30
// degree perspective; returns "pbuffer" or "window", or null (with a message)
// when there is no OpenGL display.
inline const char* setUpView(osgViewer::Viewer& viewer, int width, int height)
{
    viewer.setThreadingModel(osgViewer::Viewer::SingleThreaded);
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits();
    traits->readDISPLAY();
    traits->setUndefinedScreenDetailsToDefaultScreen();
    traits->width = width;
    traits->height = height;
    traits->doubleBuffer = true;
    traits->pbuffer = true;
    traits->sharedContext = nullptr;
    osg::ref_ptr<osg::GraphicsContext> gc = osg::GraphicsContext::createGraphicsContext(traits.get());
    const char* surface = "pbuffer";
    if (!gc.valid()) {
        traits->pbuffer = false;
        gc = osg::GraphicsContext::createGraphicsContext(traits.get());
        surface = "window";
    }
    if (!gc.valid()) {
        std::fprintf(stderr, "no OpenGL context (run under Xvfb)\n");
        return nullptr;
    }
    osg::Camera* camera = viewer.getCamera();
    camera->setGraphicsContext(gc.get());
    camera->setViewport(0, 0, width, height);
    camera->setProjectionMatrixAsPerspective(30.0, double(width) / height, 10.0, 1.0e8);
    camera->setClearColor(osg::Vec4(0, 0, 0, 1));
    const GLenum buffer = traits->doubleBuffer ? GL_BACK : GL_FRONT;
    camera->setDrawBuffer(buffer);
    camera->setReadBuffer(buffer);
    return surface;
}

} // namespace bench
