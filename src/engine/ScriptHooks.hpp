// Which per-frame hooks a script class overrides (worked out when it registers, HooksOf in
// ScriptInfo.hpp): the host's frame calls only those.
#pragma once

namespace bp {

struct ScriptHooks {
  bool update = true;
  bool lateUpdate = true;
};

}  // namespace bp
