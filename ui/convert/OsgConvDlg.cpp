#include "OsgConvDlg.h"

#include "AddMissingColoursToGeometryVisitor.h"
#include "CompressTexturesVisitor.h"
#include "ConvTransform.h"
#include "DefaultNormalsGeometryVisitor.h"
#include "OsgConvThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>
#include <cfloat>
#include <osg/Texture>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgUtil/Optimizer>
#include <osgUtil/Simplifier>
#include <osgUtil/SmoothingVisitor>

QStringList OsgConvDlg::formatList(int mode)
{
    if (mode == 0) {
        return {"flt", "osgb", "osgt", "osg", "ive", "3ds", "obj", "ac", "fbx", "3dc", "dxf"};
    }
    return {"jpg", "png", "bmp", "tif", "dds", "tga", "jp2", "rgb", "exr", "hdr", "ecw"};
}

OsgConvDlg::OsgConvDlg(int m, QWidget* parent) : BaseDialog(parent), mode(m)
{
    buildForm();
    group = mode == 0 ? QStringLiteral("ModelConv") : QStringLiteral("ImageConv");
    if (mode != 0) {
        optionsGroupBox->hide();
        outputTextureCheckBox->hide();
        optionsPushButton->hide();
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"), group);
    pathLineEdit->setText(settings.value(QStringLiteral("InPath")).toString());
    titleLabel->setText(mode == 0 ? tr("Model Format Convert") : tr("Image Format Convert"));
    formatComboBox->addItems(formatList(mode));
    optionsPushButton->setIcon(QIcon(QStringLiteral(":/tools/double_arrow_down")));
    optionsGroupBox->hide();
    progressBar->hide();
    thread = new OsgConvThread(formatList(mode), this);
    connect(thread, &OsgConvThread::endOsgConvThread, this, &OsgConvDlg::on_endOsgConvThread);
    connect(thread, &OsgConvThread::setProgressBarMax, this, &OsgConvDlg::on_setProgressBarMax);
    connect(thread, &OsgConvThread::setProgressBarVal, this, &OsgConvDlg::on_setProgressBarVal);
    QMetaObject::connectSlotsByName(this);
}

OsgConvDlg::~OsgConvDlg()
{
    // The worker calls this dialog's conversions: stop it after its current
    // file and wait for it before the dialog goes.
    thread->requestInterruption();
    thread->wait();
    delete thread;
}

QDoubleSpinBox* OsgConvDlg::spin(const char* name, double low, double high, double value)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setDecimals(2);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

QCheckBox* OsgConvDlg::check(const char* name, const QString& text, bool on)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    box->setChecked(on);
    return box;
}

void OsgConvDlg::buildForm()
{
    setObjectName(QStringLiteral("OsgConvDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(413, 555);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(tr("In Path")));
    pathLineEdit = new QLineEdit;
    pathLineEdit->setObjectName(QStringLiteral("pathLineEdit"));
    pathRow->addWidget(pathLineEdit);
    auto* choose = new QPushButton(tr("Choose Path"));
    choose->setObjectName(QStringLiteral("choosePushButton"));
    pathRow->addWidget(choose);
    outer->addLayout(pathRow);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(tr("Out Format")));
    formatComboBox = new QComboBox;
    formatComboBox->setObjectName(QStringLiteral("formatComboBox"));
    formatRow->addWidget(formatComboBox);
    dirCheckBox = check("dirCheckBox", tr("Dir Mode"), false);
    outputTextureCheckBox = check("outputTextureCheckBox", tr("Texture"), true);
    outToInCheckBox = check("outToInCheckBox", tr("Output To Input path"), true);
    formatRow->addWidget(dirCheckBox);
    formatRow->addWidget(outputTextureCheckBox);
    formatRow->addWidget(outToInCheckBox);
    optionsPushButton = new QPushButton;
    optionsPushButton->setObjectName(QStringLiteral("optionsPushButton"));
    formatRow->addWidget(optionsPushButton);
    outer->addLayout(formatRow);

    optionsGroupBox = new QGroupBox(tr("Options"));
    optionsGroupBox->setObjectName(QStringLiteral("optionsGroupBox"));
    auto* options = new QVBoxLayout(optionsGroupBox);
    const auto triple = [&](QGroupBox*& box, const char* name, const QString& title, QDoubleSpinBox* a,
                            QDoubleSpinBox* b, QDoubleSpinBox* c) {
        box = new QGroupBox(title);
        box->setObjectName(QLatin1String(name));
        box->setCheckable(true);
        box->setChecked(false);
        auto* row = new QHBoxLayout(box);
        row->addWidget(a);
        row->addWidget(b);
        row->addWidget(c);
        options->addWidget(box);
    };
    tx = spin("txSpinBox", -9999999, 99999999, 0);
    ty = spin("tySpinBox", -9999999, 99999999, 0);
    tz = spin("tzSpinBox", -9999999, 99999999, 0);
    triple(translationGroupBox, "translationGroupBox", tr("Translation"), tx, ty, tz);
    sx = spin("sxSpinBox", 0, 99999999, 1);
    sy = spin("sySpinBox", 0, 99999999, 1);
    sz = spin("szSpinBox", 0, 99999999, 1);
    triple(scaleGroupBox, "scaleGroupBox", tr("Scale"), sx, sy, sz);
    rx = spin("rxSpinBox", -9999999, 99999999, 0);
    ry = spin("rySpinBox", -9999999, 99999999, 0);
    rz = spin("rzSpinBox", -9999999, 99999999, 0);
    triple(rotateGroupBox, "rotateGroupBox", tr("Rotate"), rx, ry, rz);
    simplifyGroupBox = new QGroupBox(tr("Simplify"));
    simplifyGroupBox->setObjectName(QStringLiteral("simplifyGroupBox"));
    simplifyGroupBox->setCheckable(true);
    simplifyGroupBox->setChecked(false);
    simplifySpinBox = spin("simplifySpinBox", 0.01, 1, 1);
    simplifySpinBox->setSingleStep(0.1);
    (new QHBoxLayout(simplifyGroupBox))->addWidget(simplifySpinBox);
    options->addWidget(simplifyGroupBox);
    auto* checks = new QGridLayout;
    overallNormalCheckBox = check("overallNormalCheckBox", tr("Overall Normal"), false);
    useWorldFrameCheckBox = check("useWorldFrameCheckBox", tr("Use World Frame"), false);
    addMissingColoursCheckBox = check("addMissingColoursCheckBox", tr("Add Missing Colours"), false);
    smoothCheckBox = check("smoothCheckBox", tr("Smooth"), false);
    enableObjectCacheCheckBox = check("enableObjectCacheCheckBox", tr("Enable Object Cache"), false);
    ddsFlipCheckBox = check("ddsFlipCheckBox", tr("DDS Flip"), false);
    outputDDSCheckBox = check("outputDDSCheckBox", tr("dds"), true);
    QCheckBox* all[] = {overallNormalCheckBox,     useWorldFrameCheckBox, addMissingColoursCheckBox, smoothCheckBox,
                        enableObjectCacheCheckBox, ddsFlipCheckBox,       outputDDSCheckBox};
    for (int i = 0; i < 7; ++i) {
        checks->addWidget(all[i], i / 2, i % 2);
    }
    options->addLayout(checks);
    outer->addWidget(optionsGroupBox);

    progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setMaximumHeight(2);
    outer->addWidget(progressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelPushButton"));
    convertPushButton = new QPushButton(tr("Convert"));
    convertPushButton->setObjectName(QStringLiteral("convertPushButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(convertPushButton);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(outputTextureCheckBox, &QCheckBox::toggled, outputDDSCheckBox, &QWidget::setEnabled);
    connect(outputTextureCheckBox, &QCheckBox::toggled, ddsFlipCheckBox, &QWidget::setEnabled);
    connect(outputDDSCheckBox, &QCheckBox::toggled, ddsFlipCheckBox, &QWidget::setEnabled);

    initTitle();
    setVerticalLayout(outer, 0, 10, 5);
}

void OsgConvDlg::on_pathLineEdit_textChanged(const QString& text)
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"), group)
        .setValue(QStringLiteral("InPath"), text);
}

void OsgConvDlg::on_choosePushButton_clicked()
{
    const QString start = QString::fromStdString(osgDB::findDataFile(pathLineEdit->text().toStdString()));
    QString answer;
    if (dirCheckBox->isChecked()) {
        answer = QFileDialog::getExistingDirectory(
            this, mode == 0 ? tr("Choose Model Directory") : tr("Choose Image Directory"), start,
            QFileDialog::ShowDirsOnly);
    } else {
        answer = QFileDialog::getOpenFileName(this, mode == 0 ? tr("Open Model") : tr("Open Image"), start,
                                              QStringLiteral("*.*"));
    }
    if (!answer.isEmpty()) {
        pathLineEdit->setText(answer);
    }
}

void OsgConvDlg::on_optionsPushButton_clicked()
{
    optionsGroupBox->setVisible(optionsGroupBox->isHidden());
    optionsPushButton->setIcon(QIcon(optionsGroupBox->isHidden() ? QStringLiteral(":/tools/double_arrow_down")
                                                                 : QStringLiteral(":/tools/double_arrow_up")));
}

QString OsgConvDlg::chooseOutputFolder(const QString& start)
{
    return QFileDialog::getExistingDirectory(this, mode == 0 ? tr("Save Model") : tr("Save Image"), start,
                                             QFileDialog::ShowDirsOnly);
}

QString OsgConvDlg::chooseOutputFile(const QString& start)
{
    return QFileDialog::getSaveFileName(this, mode == 0 ? tr("Save Model") : tr("Save Image"), start,
                                        QStringLiteral("*.*"));
}

void OsgConvDlg::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

OsgConvDlg::ModelOptions OsgConvDlg::gatherOptions() const
{
    ModelOptions o;
    o.worldFrame = useWorldFrameCheckBox->isChecked();
    o.rotate = rotateGroupBox->isChecked();
    o.scale = scaleGroupBox->isChecked();
    o.translate = translationGroupBox->isChecked();
    o.simplify = simplifyGroupBox->isChecked();
    o.rx = rx->value();
    o.ry = ry->value();
    o.rz = rz->value();
    o.sx = sx->value();
    o.sy = sy->value();
    o.sz = sz->value();
    o.tx = tx->value();
    o.ty = ty->value();
    o.tz = tz->value();
    o.ratio = simplifySpinBox->value();
    o.texture = outputTextureCheckBox->isChecked();
    o.dds = outputDDSCheckBox->isChecked();
    o.ddsFlip = ddsFlipCheckBox->isChecked();
    o.smooth = smoothCheckBox->isChecked();
    o.addMissingColours = addMissingColoursCheckBox->isChecked();
    o.overallNormal = overallNormalCheckBox->isChecked();
    o.objectCache = enableObjectCacheCheckBox->isChecked();
    return o;
}

void OsgConvDlg::on_convertPushButton_clicked()
{
    if (thread->isRunning()) {
        return;
    }
    const QString in = QString::fromStdString(osgDB::findDataFile(pathLineEdit->text().toStdString()));
    QString out;
    if (dirCheckBox->isChecked()) {
        out = chooseOutputFolder(in);
    } else {
        const QFileInfo info(in);
        const QString fallback =
            info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + formatComboBox->currentText();
        out = outToInCheckBox->isChecked() ? fallback : chooseOutputFile(fallback);
    }
    if (out.isEmpty()) {
        return;
    }
    runOptions = gatherOptions();
    thread->setConvParams(in, out, formatComboBox->currentText(), dirCheckBox->isChecked(), mode);
    outPath = out;
    convertPushButton->setText(tr("Converting"));
    progressBar->setMaximum(0);
    progressBar->setValue(0);
    progressBar->show();
    thread->start();
}

void OsgConvDlg::on_endOsgConvThread()
{
    thread->quit();
    convertPushButton->setText(tr("Convert"));
    if (dirCheckBox->isChecked()) {
        openFolder(outPath);
    } else {
        progressBar->setMaximum(100);
        openFolder(QFileInfo(outPath).absolutePath());
    }
    progressBar->setValue(progressBar->maximum());
    progressBar->hide();
}

void OsgConvDlg::on_setProgressBarMax(int max)
{
    progressBar->setMaximum(max);
}
void OsgConvDlg::on_setProgressBarVal(int value)
{
    progressBar->setValue(value);
}

void OsgConvDlg::convImage(QString inPath, QString out)
{
    if (inPath == out) {
        return;
    }
    osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(osgDB::findDataFile(inPath.toStdString()), options);
    if (image.valid()) {
        osgDB::writeImageFile(*image, out.toStdString(), options);
    }
}

void OsgConvDlg::convModel(QString inPath, QString out)
{
    if (inPath == out) {
        return;
    }
    const ModelOptions o = runOptions;
    ConvTransform transform;
    transform.worldFrame = o.worldFrame;
    const auto rad = [](double deg) { return float(deg * osg::PI / 180.0); };
    if (o.rotate) {
        transform.R = osg::Matrixd::rotate(rad(o.rx), osg::Vec3d(1, 0, 0), rad(o.ry), osg::Vec3d(0, 1, 0), rad(o.rz),
                                           osg::Vec3d(0, 0, 1));
    }
    if (o.scale) {
        transform.S = osg::Matrixd::scale(o.sx, o.sy, o.sz);
    }
    if (o.translate) {
        transform.T = osg::Matrixd::translate(o.tx, o.ty, o.tz);
        transform.translationSet = true;
    }
    const bool transforming = o.rotate || o.scale || o.translate;
    if (o.objectCache) {
        if (!osgDB::Registry::instance()->getOptions()) {
            osgDB::Registry::instance()->setOptions(new osgDB::Options);
        }
        osgDB::Registry::instance()->getOptions()->setObjectCacheHint(osgDB::Options::CACHE_ALL); // 63
    }
    osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    osg::ref_ptr<osg::Node> root = osgDB::readRefNodeFile(osgDB::findDataFile(inPath.toStdString()), options);
    if (!root.valid()) {
        return;
    }
    if (o.smooth) {
        osgUtil::SmoothingVisitor smoothing;
        root->accept(smoothing);
    }
    if (o.addMissingColours) {
        AddMissingColoursToGeometryVisitor colours;
        root->accept(colours);
    }
    osgUtil::Optimizer optimizer;
    optimizer.optimize(root.get());
    if (transforming) {
        root = transform.transformNode(root.get());
    }
    if (o.texture) {
        CompressTexturesVisitor textures(osg::Texture::USE_S3TC_DXT1_COMPRESSION);
        root->accept(textures);
        if (o.dds) {
            textures.compressImages();
        }
        textures.writeImages(osgDB::getFilePath(out.toStdString()), o.dds, o.ddsFlip);
    }
    if (o.overallNormal) {
        DefaultNormalsGeometryVisitor normals;
        root->accept(normals);
    }
    if (o.simplify) {
        osgUtil::Simplifier simplifier(1.0, FLT_MAX, 0.0);
        simplifier.setSmoothing(o.smooth);
        osg::notify(osg::ALWAYS) << " smoothing: " << (o.smooth ? 1 : 0) << std::endl;
        simplifier.setSampleRatio(float(o.ratio));
        root->accept(simplifier);
    }
    osgDB::Registry::instance()->writeNode(*root, out.toStdString(), options);
}
