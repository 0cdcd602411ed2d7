// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/Observation.h"

#include <QPointer>
#include <QtGlobal>
#include <algorithm>
#include <utility>

#include "Platform/runtime/MainThread.h"

namespace nv::platform {

// Records which properties a piece of code reads and calls back once when one of them changes.
// withObservationTracking puts a tracker on the thread's stack of scopes, access adds reads to it,
// and after the run it is registered with the registrars it read. didSet picks the trackers that
// watch the property, detaches each and runs its callback. Registrars share ownership of trackers,
// while trackers point back with raw pointers, so a dying registrar must erase itself from their
// entries.
struct ObservationTracker {
  struct Entry {
    const ObservationRegistrar* registrar;
    QString property;
  };
  std::vector<Entry> entries;
  std::function<void()> onChange;
  bool fired = false;

  bool watches(const ObservationRegistrar* registrar, const QString& property) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.registrar == registrar && e.property == property; });
  }

  // Leaves every registrar it was registered with.
  void detach(const std::shared_ptr<ObservationTracker>& self) {
    for (const Entry& e : entries) {
      auto& list = e.registrar->trackers_;
      // The caller must hold its own reference, or erasing the last one here would destroy this
      // tracker in the middle of the loop.
      list.erase(std::remove(list.begin(), list.end(), self), list.end());
    }
    entries.clear();
  }
};

namespace {

// The innermost tracking scope of this thread.
std::vector<ObservationTracker*>& scopes() {
  thread_local std::vector<ObservationTracker*> stack;
  return stack;
}

}  // namespace

ObservationRegistrar::ObservationRegistrar(ObservableObject* owner) : owner_(owner) {}

ObservationRegistrar::~ObservationRegistrar() {
  // Trackers, registered or still recording, outlive a freed object
  // without pointing into it.
  const auto forget = [this](ObservationTracker& tracker) {
    auto& entries = tracker.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](const ObservationTracker::Entry& e) { return e.registrar == this; }),
                  entries.end());
  };
  for (const auto& tracker : trackers_) forget(*tracker);
  for (ObservationTracker* scope : scopes()) forget(*scope);
}

void ObservationRegistrar::access(const QString& property) const {
  Q_ASSERT(isMainThread());
  // The read goes to the enclosing scopes too, and a repeated read is kept once.
  for (ObservationTracker* scope : scopes()) {
    if (!scope->watches(this, property)) scope->entries.push_back({this, property});
  }
}

void ObservationRegistrar::willSet(const QString& property) {
  Q_ASSERT(isMainThread());
  if (owner_) emit owner_->willChange(property);
}

void ObservationRegistrar::didSet(const QString& property) {
  Q_ASSERT(isMainThread());
  // A callback may free the object, and with it this registrar.
  const QPointer<ObservableObject> owner = owner_;
  const bool hasOwner = owner_ != nullptr;
  // Collected first, because detaching and the callbacks change trackers_ during the calls.
  std::vector<std::shared_ptr<ObservationTracker>> due;
  for (const auto& tracker : trackers_) {
    if (tracker->watches(this, property)) due.push_back(tracker);
  }
  for (const auto& tracker : due) {
    // An earlier callback in this loop may have set another property and so fired this tracker
    // already.
    if (tracker->fired) continue;
    // Marked and detached before the callback, so that setting the property again from inside it
    // cannot fire this tracker twice.
    tracker->fired = true;
    tracker->detach(tracker);
    auto onChange = std::exchange(tracker->onChange, nullptr);
    if (onChange) onChange();
  }
  // Uses the local copies only, as the registrar's own members may be gone by now.
  if (hasOwner && owner) emit owner->didChange(property);
}

void withObservationTracking(const std::function<void()>& apply, std::function<void()> onChange) {
  Q_ASSERT(isMainThread());
  auto tracker = std::make_shared<ObservationTracker>();
  tracker->onChange = std::move(onChange);
  scopes().push_back(tracker.get());
  // Pops the scope on every way out, including an exception from apply.
  struct Pop {
    ~Pop() { scopes().pop_back(); }
  } pop;
  apply();
  // Registration waits until apply has returned, so a change apply itself makes to something it
  // read does not fire. Reading two properties of one object makes two entries but one place in
  // its list.
  for (const auto& e : tracker->entries) {
    auto& list = e.registrar->trackers_;
    if (std::find(list.begin(), list.end(), tracker) == list.end()) list.push_back(tracker);
  }
}

}  // namespace nv::platform
