// The particle effect command: one particle tool, made on first use beside
// the scene dock and kept; every use binds it to the open scene again.
#include "HandleSolts.h"

#include "ParticleDialog.h"
#include "SceneWidget.h"
#include "ZRStringUtil.h"

void HandleSolts::on_addParticle()
{
    if (!particleDialog) {
        particleDialog = new ParticleDialog(app, contentWidget());
    }
    particleDialog->initParticleDialog(app);
    particleDialog->move(placeAt(530));
    particleDialog->show();
    ZRStringUtil::setCurID(7);
}
