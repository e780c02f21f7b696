// Esc, and the gamepad's B and Start: the way back of whatever screen is shown, as its own
// back or close button goes. A panel's close button comes first (settings, exit dialogue),
// then resume on a pause panel, then the level's pause button while driving, then the
// screen's back button (garage, shop, choosers, level list); on the main menu it asks to exit.
#pragma once

namespace bp {

class Host;
class SceneObject;

SceneObject* BackButton(Host& host);  // the button Esc presses now, if any
void InstallBackKey(Host& host);      // Esc presses it
}  // namespace bp
