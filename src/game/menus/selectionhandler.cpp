/*
 * Both arrows hide the current panel, then either move counter within 0..2 or switch themselves
 * off at the end, and finally show the panel counter names.
 */
#include "game/menus/selectionhandler.hpp"

#include "game/menus/MenuUi.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(selectionhandler);

void selectionhandler::Describe(ScriptInfo& s) {
  s.Field("allpannels", &selectionhandler::allpannels);
  s.Field("leftbtn", &selectionhandler::leftbtn);
  s.Field("rightbtn", &selectionhandler::rightbtn);
  s.Field("btnclick", &selectionhandler::btnclick);
  s.Runtime("counter", &selectionhandler::counter);
  s.Handler("rightbtnmethod", &selectionhandler::rightbtnmethod);
  s.Handler("leftbtnmethod", &selectionhandler::leftbtnmethod);
}

void selectionhandler::ShowPanel(bool active) {
  if (counter >= 0 && size_t(counter) < allpannels.size())
    menu::SetActive(allpannels[size_t(counter)], active);
}

void selectionhandler::Start() { ShowPanel(true); }

void selectionhandler::rightbtnmethod() {
  menu::Play(btnclick);
  ShowPanel(false);
  // Stepping from 1 to 2 leaves this arrow on; only the next press, with counter already 2,
  // disables it.
  if (counter < 2) ++counter;
  else menu::SetInteractable(rightbtn, false);
  // Counter is 1 here only after leaving panel 0, where the left arrow may have been disabled.
  if (counter == 1) menu::SetInteractable(leftbtn, true);
  ShowPanel(true);
}

void selectionhandler::leftbtnmethod() {
  menu::Play(btnclick);
  ShowPanel(false);
  if (counter < 1) menu::SetInteractable(leftbtn, false);
  else --counter;
  if (counter == 1) menu::SetInteractable(rightbtn, true);
  ShowPanel(true);
}

}  // namespace bp
