// Camera views cycled by the camera button, by activating and deactivating each whole view
// object (its follow script stops with it). The cycle is views 0, 1, 2. The fields, the start
// and the button are camerascript's; only how a view is switched differs.
#pragma once

#include "game/presentation/camerascript.hpp"

namespace bp {

class camerascript1 : public camerascript {
 protected:
  void SwitchView(int view, bool on) override;
};

}  // namespace bp
