// The capture side of the add-layer dialog: the mask dialog (category 9)
// collects an outline drawn on the 3D globe, the viewpoint dialog (category
// 10) a clicked point with the camera angles of the view it was clicked on.
#include "AddNodeDlg.h"

#include "ui_AddNodeDlg.h"

#include "MaskLayerMouseHandler.h"
#include "MaskLayersProperty.h"
#include "PluginData.h"
#include "ViewPointMouseHandler.h"
#include "ViewPointProperty.h"
#include "ZRManip.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <cstring>
#include <osgEarthSymbology/AltitudeSymbol>

namespace {

// Up to 15 significant digits with a point as decimal separator in every locale, so the text can
// go into WKT. Trailing zeros are dropped: 12.50 becomes "12.5".
QString number15(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

// Removes the rows a viewpoint has no use for. dropRow also nulls the form's pointers, so code
// that runs for this category must not touch ui->heightSpin or ui->urlEdit without a test.
void AddNodeDlg::initViewPoint()
{
    dropRow(ui->driverRow, ui->driverLabel, ui->driverCombo);
    dropRow(ui->viewRow, ui->viewLabel, ui->is2d3dCombo);
    dropRow(ui->urlRow, ui->urlLabel, ui->urlEdit, ui->chooseButton);
    dropRow(ui->heightSpinRow, ui->heightSpinLabel, ui->heightSpin);
    dropElevationGroup();
}

void AddNodeDlg::initialize()
{
    // The marker icon in OpenGL order: RGBA bytes, rows bottom up.
    const QImage icon = QImage(QStringLiteral(":/add_data/add_viewpoint"))
                            .convertToFormat(QImage::Format_RGBA8888)
                            .mirrored(false, true);
    // When the icon can't be loaded markerImage stays null, and the markers are created without an
    // image.
    if (!icon.isNull()) {
        markerImage = new osg::Image;
        markerImage->allocateImage(icon.width(), icon.height(), 1, GL_RGBA, GL_UNSIGNED_BYTE);
        markerImage->setInternalTextureFormat(4);
        for (int row = 0; row < icon.height(); ++row) {
            std::memcpy(markerImage->data(0, row), icon.constScanLine(row), size_t(icon.width()) * 4);
        }
    }
    markerStyle.setName(std::string());
    markerStyle.getOrCreate<osgEarth::Symbology::AltitudeSymbol>()->clamping() =
        osgEarth::Symbology::AltitudeSymbol::CLAMP_TO_TERRAIN;
    // The two viewpoint handlers are only created here; initHandler attaches them to the views, so
    // this has to run before it.
    viewHandler3D = new ViewPointMouseHandler(this, app ? app->_mapNode : nullptr);
    viewHandler2D = new ViewPointMouseHandler(this, app ? app->_mapNode2d : nullptr);
}

// Starts a capture session. The views are looked up here, and until that has happened mapClick
// matches neither of them and places no marker.
void AddNodeDlg::initHandler(int newCount)
{
    count = newCount;
    view3D = PluginData::get<osgViewer::View>(PluginData::View3d);
    view2D = PluginData::get<osgViewer::View>(PluginData::View2d);
    if (category == 10) {
        ui->nameEdit->setText(translated("viewpoint") + QString::number(count));
        // A view takes a handler once; these are the same objects each time.
        for (auto pair : {std::make_pair(view3D, viewHandler3D.get()), std::make_pair(view2D, viewHandler2D.get())}) {
            if (pair.first && pair.second) {
                auto& handlers = pair.first->getEventHandlers();
                if (std::find(handlers.begin(), handlers.end(), pair.second) == handlers.end()) {
                    pair.first->addEventHandler(pair.second);
                }
            }
        }
    } else if (category == 9) {
        // An outline from an earlier session must not be submitted under the new name;
        // addMaskLayer hands over nothing while this text is empty.
        maskWkt.clear();
        // A command given again while the dialog is open: the earlier handler
        // and its outline leave the view and the map node first.
        if (maskHandler.valid()) {
            maskHandler->removeNode();
            if (view3D) {
                view3D->removeEventHandler(maskHandler.get());
            }
        }
        maskHandler = new MaskLayerMouseHandler(this, app ? app->_mapNode : nullptr);
        ui->nameEdit->setText(translated("masklayer") + QString::number(count));
        if (view3D) {
            view3D->addEventHandler(maskHandler.get());
        }
    }
}

// Turns the drawn outline into WKT with the word "height" in place of each z value, since the
// height can still be changed after drawing; maskValues puts the number in. The points (10, 20)
// and (11, 20) become "10 20 height,11 20 height".
void AddNodeDlg::mapClick(QList<osgEarth::GeoPoint> points)
{
    QStringList coords;
    for (const osgEarth::GeoPoint& p : points) {
        coords << number15(p.x()) + " " + number15(p.y()) + " height";
    }
    maskWkt = "POLYGON((" + coords.join(",") + "))";
}

// Takes a click from either view. The first click in a view creates that view's marker, later ones
// move it, so there is at most one marker per view. The form then gets the position and the camera
// angles of the clicked view.
void AddNodeDlg::mapClick(osgEarth::GeoPoint point, osgViewer::View* view, osg::ref_ptr<osg::Group> sceneGroup)
{
    auto place = [&](osg::ref_ptr<osgEarth::Annotation::PlaceNode>& marker) {
        if (marker.valid()) {
            marker->setPosition(point);
        } else if (category == 10) {
            marker = new osgEarth::Annotation::PlaceNode(point, translated("viewpoint position").toStdString(),
                                                         markerStyle, markerImage.get(), true);
            if (sceneGroup.valid()) {
                sceneGroup->addChild(marker.get());
            }
        }
    };
    if (view && view == view3D) {
        place(marker3D);
    } else if (view && view == view2D) {
        place(marker2D);
    }
    auto* manip = view ? dynamic_cast<ZRManip*>(view->getCameraManipulator()) : nullptr;
    // Without a ZRManip the marker is already placed, but there are no camera angles to read and
    // the fields keep their earlier text.
    if (!manip) {
        return;
    }
    const osgEarth::Viewpoint vp = manip->getViewpoint();
    // A 2D click comes in the flat map's SRS. It is converted with height 0 to the SRS of the 3D
    // map, so the form holds the same kind of coordinates for both views. This comes after
    // place(), because the 2D marker needs the unconverted point.
    if (view == view2D && app && app->_mapNode2d.valid() && app->_mapNode.valid()) {
        const osgEarth::GeoPoint flat(app->_mapNode2d->getMapSRS(), point.x(), point.y(), 0.0);
        point = flat.transform(app->_mapNode->getMapSRS());
    }
    ui->longEdit->setText(number15(point.x()));
    ui->latEdit->setText(number15(point.y()));
    ui->heightEdit->setText(number15(point.z()));
    ui->headingEdit->setText(number15(vp.heading()->as(osgEarth::Units::DEGREES)));
    ui->pitchEdit->setText(number15(vp.pitch()->as(osgEarth::Units::DEGREES)));
    ui->rangeEdit->setText(number15(vp.range()->as(osgEarth::Units::METERS)));
}

// Replaces the placeholders in a copy of the outline, so maskWkt stays reusable if the height
// changes. With 12.5 in the box, "10 20 height" becomes "10 20 12.50". A form without the height
// box gives 0.00.
QStringList AddNodeDlg::maskValues() const
{
    // The height in the C locale with the box's two decimals, whatever the
    // interface's decimal separator: the text becomes part of the WKT.
    const QString height = QString::number(ui->heightSpin ? ui->heightSpin->value() : 0.0, 'f', 2);
    return {ui->nameEdit->text(), QString(maskWkt).replace(QLatin1String("height"), height), ui->workGroupEdit->text()};
}

// Returns the texts as they stand in the form, so edits made after the click count. The order is
// fixed, as the receiver gets a bare list: name, longitude, latitude, height, heading, pitch,
// range, work group.
QStringList AddNodeDlg::viewPointValues() const
{
    return {ui->nameEdit->text(),    ui->longEdit->text(),  ui->latEdit->text(),   ui->heightEdit->text(),
            ui->headingEdit->text(), ui->pitchEdit->text(), ui->rangeEdit->text(), ui->workGroupEdit->text()};
}

void AddNodeDlg::addMaskLayer(MaskLayersProperty* panel)
{
    if (maskWkt.isEmpty()) {
        return;
    }
    if (panel) {
        panel->addMaskLayer(maskValues(), 0);
    }
    // Only the handler is detached here; the drawn outline is taken away by closeEvent.
    if (view3D && maskHandler.valid()) {
        view3D->removeEventHandler(maskHandler.get());
    }
    ZRStringUtil::setCurID(0);
}

void AddNodeDlg::addViewPoint(ViewPointProperty* panel)
{
    if (panel) {
        panel->addViewPoint(viewPointValues());
    }
}

// The OK button. The viewpoint and mask dialogs act on their own panel and close themselves, while
// the others only accept, and the caller of exec() then uses the add functions.
void AddNodeDlg::on_submit()
{
    if (category == 10) {
        // A marker exists only after a click, so without one OK does nothing and the dialog stays
        // open.
        if (!marker3D.valid() && !marker2D.valid()) {
            return;
        }
        // The values are read before the markers are cleared. close() then reaches closeEvent,
        // which clears once more and finds nothing left to do.
        addViewPoint(viewPointProperty);
        clearViewPoint();
        close();
    } else if (category == 9) {
        addMaskLayer(maskProperty);
        close();
    } else {
        accept();
    }
}

// Detaches the handlers but keeps the objects, so that initHandler can attach the same ones again.
void AddNodeDlg::removeViewHandlers()
{
    if (view3D && viewHandler3D.valid()) {
        view3D->removeEventHandler(viewHandler3D.get());
    }
    if (view2D && viewHandler2D.valid()) {
        view2D->removeEventHandler(viewHandler2D.get());
    }
}

void AddNodeDlg::clearViewPoint()
{
    if (category != 10) {
        return;
    }
    removeViewHandlers();
    // Each marker leaves the group it was put in (the clicked view's scene).
    for (osg::ref_ptr<osgEarth::Annotation::PlaceNode>* marker : {&marker3D, &marker2D}) {
        // The member's own reference keeps the marker alive while it leaves its last parent.
        // Setting it to null afterwards makes the next click create a new marker, and makes
        // on_submit wait for that click.
        if (marker->valid()) {
            while ((*marker)->getNumParents() > 0) {
                (*marker)->getParent(0)->removeChild(marker->get());
            }
            *marker = nullptr;
        }
    }
    ZRStringUtil::setCurID(0);
}

void AddNodeDlg::removeHandler()
{
    if (category == 10) {
        removeViewHandlers();
    } else if (category == 9 && view3D && maskHandler.valid()) {
        view3D->removeEventHandler(maskHandler.get());
    }
    close();
}

// Cleans up for the paths that end in close(), including cancelled captures: the mask outline and
// its handler go here, the viewpoint markers and handlers in clearViewPoint, which returns at once
// for other categories.
void AddNodeDlg::closeEvent(QCloseEvent* event)
{
    if (category == 9 && maskHandler.valid()) {
        maskHandler->removeNode();
        if (view3D) {
            view3D->removeEventHandler(maskHandler.get());
        }
    }
    clearViewPoint();
    event->accept();
}
