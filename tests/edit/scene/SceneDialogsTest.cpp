// The dialogs the scene dock opens: the hidden place-mark dialog for a chosen
// picture and the attribute editor of an annotation element.
#include "AttributeEditDlg.h"
#include "DrawPictureWidget.h"
#include "SceneFixture.h"
#include "ShapeDialog.h"

#include <QSettings>

class SceneDialogs : public SceneFixture
{
};

TEST_F(SceneDialogs, AChosenPictureOpensAHiddenPlaceMarkDialog)
{
    bind();
    emit m_dock->getDrawPictureWidget()->sendChoosePath("/pictures/pin.svg");
    ASSERT_NE(m_dock->getShapeDialog(), nullptr);
    EXPECT_EQ(m_dock->getShapeDialog()->getPlaceImageName(), "/pictures/pin.svg");
    EXPECT_EQ(m_dock->getShapeDialog()->getShapeKey(), "place");
    EXPECT_FALSE(m_dock->getShapeDialog()->isVisible());
}

TEST_F(SceneDialogs, TheAttributeEditorTakesTheStoredTemplateForAnElementWithoutOne)
{
    bind();
    QSettings("Quorvia", "Attribute_Description").setValue("Description", "unit:first;type:a:b;;lone");
    osgEarth::Config place("place");
    place.set("name", "p");
    m_dock->openAttributeEditDlg(place, 0, nullptr);
    ASSERT_NE(m_dock->getAttributeEditDlg(), nullptr);
    // The template gives the names only, each with an empty value; the element keeps no description.
    EXPECT_FALSE(m_dock->getAttributeEditDlg()->getConfig().hasChild("description"));
    EXPECT_EQ(m_dock->getAttributeEditDlg()->getNames(), (QStringList{"unit", "type", "lone"}));
    EXPECT_EQ(m_dock->getAttributeEditDlg()->getValues().value("type"), "");
    EXPECT_EQ(m_dock->getAttributeEditDlg()->getValues().value("lone"), "");
    // An element's own description wins; the editor is made once.
    AttributeEditDlg* first = m_dock->getAttributeEditDlg();
    place.set("description", "size:3");
    m_dock->openAttributeEditDlg(place, 0, nullptr);
    EXPECT_EQ(m_dock->getAttributeEditDlg(), first);
    EXPECT_EQ(m_dock->getAttributeEditDlg()->getNames(), QStringList{"size"});
}
