// The annotation commands of the command object.
#include "AnnotationProperty.h"
#include "HandleSolts.h"
#include "SceneWidget.h"

void HandleSolts::on_exportAnnotations()
{
    if (sceneWidget && sceneWidget->getAnnotationProperty()) {
        sceneWidget->getAnnotationProperty()->saveShapefile();
    }
}
