// The "markerlist" tree a document's annotations are filed in: a small
// document gives its known tree, check states and views, and a document of
// 1,000 elements gives that tree repeated, filed in one pass or in slices
// from the event loop.
#include "AnnotationFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidgetItem>
#include <osg/Group>

using osgEarth::Config;

namespace {

// Five elements: a place, a hidden feature and a hidden label, a shown
// feature in the same workgroup as the first, and a place of its own group.
// Block k names its elements by their index and its workgroups by k.
std::vector<Config> block(int k)
{
    const std::string n = std::to_string(5 * k);
    const std::string west = "west " + std::to_string(k);
    const std::string east = "east " + std::to_string(k);
    const std::string square = "POLYGON((1 1,2 1,2 2,1 2))";
    return {
        AnnotationFixture::place("p" + std::to_string(5 * k)),
        AnnotationFixture::feature("f" + std::to_string(5 * k + 1), square,
                                   {{"workgroup", west}, {"visible", "false"}}),
        AnnotationFixture::element("label", "l" + std::to_string(5 * k + 2), {{"visible", "false"}}),
        AnnotationFixture::feature("f" + std::to_string(5 * k + 3), square, {{"workgroup", west}}),
        AnnotationFixture::place("p" + std::to_string(5 * k + 4), 110, 30, {{"workgroup", east}}),
    };
}

// The small document's tree, as dump() writes it, for block k.
QString knownBlockTree(int k)
{
    const auto i = [k](int j) { return QString::number(5 * k + j); };
    return QString("  p%1 #%1 on\n"
                   "  west %6 partial\n"
                   "    f%2 #%2 off\n"
                   "    f%4 #%4 on\n"
                   "  l%3 #%3 off\n"
                   "  east %6 on\n"
                   "    p%5 #%5 on\n")
        .arg(i(0), i(1), i(2), i(3), i(4), QString::number(k));
}

QString state(const QTreeWidgetItem* item)
{
    switch (item->checkState(0)) {
    case Qt::Checked:
        return "on";
    case Qt::Unchecked:
        return "off";
    default:
        return "partial";
    }
}

// Each item of the tree under top, one a line: its name, "#index" for a
// leaf, and its check state; children indented.
void dump(const QTreeWidgetItem* item, int depth, QString& out)
{
    out += QString(depth * 2, ' ') + item->text(0);
    if (!item->statusTip(0).isEmpty()) {
        out += " #" + item->statusTip(0);
    }
    out += ' ' + state(item) + '\n';
    for (int i = 0; i < item->childCount(); ++i) {
        dump(item->child(i), depth + 1, out);
    }
}

class AnnotationTree : public AnnotationFixture
{
protected:
    static Config blocks(int count)
    {
        std::vector<Config> elements;
        for (int k = 0; k < count; ++k) {
            for (const Config& e : block(k)) {
                elements.push_back(e);
            }
        }
        return document(elements);
    }
    void openBlocks(int count) { open(blocks(count)); }
    // Opens as the host does: the elements are filed in slices.
    void openBlocksInSlices(int count)
    {
        if (!m_dock) {
            makeDock();
        }
        m_dock->setOpenInSlices(true);
        open(blocks(count));
    }
    // Runs the event loop until the slices are all filed (false after a
    // minute).
    bool waitFiled() const
    {
        QElapsedTimer clock;
        clock.start();
        while (m_dock->annotationsReading() && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return !m_dock->annotationsReading();
    }
    static QString knownTree(int count)
    {
        QString out = "markerlist partial\n";
        for (int k = 0; k < count; ++k) {
            out += knownBlockTree(k);
        }
        return out;
    }
    static std::string knownViews(int count)
    {
        std::string out;
        for (int k = 0; k < count; ++k) {
            out += "+--++";
        }
        return out;
    }
    QString tree() const
    {
        QString out;
        if (m_dock->getTypeItem(SceneAnnotation)) {
            dump(m_dock->getTypeItem(SceneAnnotation), 0, out);
        }
        return out;
    }
    // Which elements each view shows: "+" shown, "-" hidden, per child.
    static std::string shown(const osg::Group* group)
    {
        std::string out;
        for (unsigned i = 0; group && i < group->getNumChildren(); ++i) {
            // A node hides by its mask or by its own "visible" value.
            const osg::Node* node = group->getChild(i);
            bool visible = true;
            node->getUserValue("visible", visible);
            out += node->getNodeMask() != 0 && visible ? '+' : '-';
        }
        return out;
    }
};

TEST_F(AnnotationTree, ASmallDocumentGivesItsKnownTreeAndViews)
{
    openBlocks(1);
    EXPECT_EQ(tree(), "markerlist partial\n" + knownBlockTree(0));
    EXPECT_EQ(shown(panel()->annotationGroup3d()), "+--++");
    EXPECT_EQ(shown(panel()->annotationGroup2d()), "+--++");
}

TEST_F(AnnotationTree, AThousandElementsGiveTheSmallTreeRepeated)
{
    const int blocks = 200;
    openBlocks(blocks);
    QString expected = "markerlist partial\n";
    std::string views;
    for (int k = 0; k < blocks; ++k) {
        expected += knownBlockTree(k);
        views += "+--++";
    }
    EXPECT_EQ(tree(), expected);
    EXPECT_EQ(shown(panel()->annotationGroup3d()), views);
    EXPECT_EQ(shown(panel()->annotationGroup2d()), views);
}

TEST_F(AnnotationTree, ADocumentFiledInSlicesEndsAsTheOneFiledInOnePass)
{
    // One block fits in the first slice; 200 blocks may take further slices
    // from the event loop.
    for (int count : {1, 200}) {
        SCOPED_TRACE(count);
        openBlocksInSlices(count);
        ASSERT_TRUE(waitFiled());
        EXPECT_EQ(tree(), knownTree(count));
        EXPECT_EQ(shown(panel()->annotationGroup3d()), knownViews(count));
        EXPECT_EQ(shown(panel()->annotationGroup2d()), knownViews(count));
        EXPECT_EQ(panel()->annotationShadowGroup()->getNumChildren(), unsigned(5 * count));
        // Each node carries its own element's description.
        const osg::Group* last = panel()->annotationGroup3d();
        EXPECT_EQ(last->getChild(last->getNumChildren() - 1)->getDescription(0),
                  "annotation-element:" + std::to_string(5 * count - 1));
    }
}

TEST_F(AnnotationTree, ADocumentOpenedDuringASlicedOpenIsTheOnlyOneLeft)
{
    // 10,000 elements do not fit in the first slice.
    openBlocksInSlices(2000);
    ASSERT_TRUE(m_dock->annotationsReading());
    openBlocksInSlices(1);
    ASSERT_TRUE(waitFiled());
    EXPECT_EQ(tree(), knownTree(1));
    EXPECT_EQ(shown(panel()->annotationGroup3d()), "+--++");
    EXPECT_EQ(shown(panel()->annotationGroup2d()), "+--++");
    // The first document's groups are gone from the views.
    EXPECT_EQ(panel()->annotationGroup3d()->getNumParents(), 1u);
}

TEST_F(AnnotationTree, AnElementAddedDuringASlicedOpenComesAfterTheDocumentsOwn)
{
    openBlocksInSlices(2000);
    ASSERT_TRUE(m_dock->annotationsReading());
    // Adding waits for the document's own elements, the rebuild then
    // appends the new one.
    panel()->addAnnotationLayer(AnnotationFixture::place("added"));
    EXPECT_FALSE(m_dock->annotationsReading());
    panel()->updataAllLayer();
    EXPECT_EQ(panel()->annotationGroup3d()->getNumChildren(), 10001u);
    EXPECT_EQ(panel()->annotationGroup2d()->getNumChildren(), 10001u);
    EXPECT_EQ(shown(panel()->annotationGroup3d()), knownViews(2000) + "+");
    EXPECT_EQ(AnnotationProperty::annotationElements(doc3d()).size(), 10001u);
}

} // namespace
