/*
 * Gives a script its view of the running game: the accessors go through the object the script sits
 * on to that object's host, so they need an attached object. Delayed work is handed to the host's
 * scheduler with this script as its owner, while calls by name are looked up in the script's own
 * handler table.
 */
#include "engine/Behaviour.hpp"

#include "engine/Host.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

Host& Behaviour::host() const { return object().host(); }
GameClock& Behaviour::clock() const { return host().clock(); }
SavedProgress& Behaviour::progress() const { return host().progress(); }
Log& Behaviour::log() const { return host().log(); }
SceneManager& Behaviour::scenes() const { return host().scenes(); }
Random& Behaviour::random() const { return host().random(); }
Input& Behaviour::input() const { return host().input(); }
Audio& Behaviour::audio() const { return host().audio(); }
Links& Behaviour::links() const { return host().links(); }
Scene* Behaviour::activeScene() const { return host().activeScene(); }
PhysicsBridge& Behaviour::physics() const { return host().physics(); }
Effects& Behaviour::effects() const { return host().effects(); }
const ObjectTable* Behaviour::objects() const { return &host().objects(); }
ObjectHandle Behaviour::ownHandle() const { return object().handle(); }
std::vector<Behaviour*> Behaviour::ScriptsOf(std::string_view className) const {
  return host().ScriptsOf(className);
}

bool Behaviour::isActiveAndEnabled() const { return enabled && object().activeInHierarchy(); }

// Returns silently when refused, so the caller cannot tell. The script's own enabled flag is not
// consulted: a disabled script on an active object still starts its sequence.
void Behaviour::StartSequence(DelayedSequence sequence) {
  // An inactive script starts nothing, as its sequences would end at once.
  if (!object().activeInHierarchy() || object().destroyPending()) return;
  host().scheduler().Start(std::move(sequence), *this);
}

void Behaviour::Invoke(std::string method, float delaySeconds) {
  host().scheduler().Invoke(*this, std::move(method), delaySeconds);
}

bool Behaviour::IsInvoking(std::string_view method) const {
  return host().scheduler().IsInvoking(*this, method);
}

void Behaviour::CancelInvoke(std::string_view method) {
  host().scheduler().CancelInvoke(*this, method);
}

// A missing info_, an unknown name and a handler that wants an argument all end in the same logged
// error and false.
bool Behaviour::CallMethod(std::string_view name) {
  const ScriptInfo::HandlerInfo* h = info_ ? info_->FindHandler(name) : nullptr;
  if (!h || h->arg != ClickBinding::Arg::None) {
    log().Error("no method " + std::string(name) + " on " + (info_ ? info_->name : "script"));
    return false;
  }
  // The handler takes no argument, so an empty binding is enough.
  h->call(*this, ClickBinding{});
  return true;
}

}  // namespace bp
