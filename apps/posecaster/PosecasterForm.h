#pragma once
// The controls of the pose sender's window, laid out in PosecasterForm.ui
// under the object names the window's slots are connected by; setupUi
// connects them.
#include "ui_PosecasterForm.h"

namespace posecaster {

class PosecasterForm : public Ui::PosecasterForm
{
};

} // namespace posecaster
