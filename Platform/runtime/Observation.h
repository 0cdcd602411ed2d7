// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Observation of model objects: an object owns an ObservationRegistrar and
// reports every read of an observed property (access) and every change
// before and after it happens (willSet, didSet). withObservationTracking
// records what a piece of code read and calls back once when any of it
// changes; widgets may instead connect to the object's willChange and
// didChange signals. Main thread only.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace nv::platform {

struct ObservationTracker;

// Base of an observable object: the signals that tell every change of an
// observed property by its name.
class ObservableObject : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void willChange(const QString& property);
  void didChange(const QString& property);
};

class ObservationRegistrar {
 public:
  // `owner` (may be null) emits the change signals.
  explicit ObservationRegistrar(ObservableObject* owner = nullptr);
  ~ObservationRegistrar();
  ObservationRegistrar(const ObservationRegistrar&) = delete;
  ObservationRegistrar& operator=(const ObservationRegistrar&) = delete;

  // Records the read in the innermost tracking scope of this thread, if any.
  void access(const QString& property) const;
  void willSet(const QString& property);
  // Fires every tracking that recorded `property`, each once.
  void didSet(const QString& property);

 private:
  friend struct ObservationTracker;
  friend void withObservationTracking(const std::function<void()>&, std::function<void()>);
  ObservableObject* owner_;
  mutable std::vector<std::shared_ptr<ObservationTracker>> trackers_;
};

// Runs `apply`, recording every observed property it reads, and calls
// `onChange` once, synchronously, after the first did-set of any of them.
// Reads in a nested tracking also count for the enclosing one.
void withObservationTracking(const std::function<void()>& apply, std::function<void()> onChange);

// A stored value read through the registrar. `set` always tells observers;
// `setIfChanged` stores a value that `same` finds equal to the current one
// without telling anyone.
template <class T>
class Observed {
 public:
  Observed(ObservationRegistrar& registrar, QString property, T initial = T())
      : registrar_(registrar), property_(std::move(property)), value_(std::move(initial)) {}

  const T& get() const {
    registrar_.access(property_);
    return value_;
  }
  // The value without registering the reader, for the owner's own checks.
  const T& peek() const { return value_; }

  void set(T value) {
    registrar_.willSet(property_);
    value_ = std::move(value);
    registrar_.didSet(property_);
  }
  // True when observers were told.
  template <class Same = std::equal_to<>>
  bool setIfChanged(T value, Same same = {}) {
    if (same(value_, value)) {
      value_ = std::move(value);
      return false;
    }
    set(std::move(value));
    return true;
  }
  // Changes the value in place and tells observers.
  template <class F>
  void modify(F&& change) {
    registrar_.willSet(property_);
    change(value_);
    registrar_.didSet(property_);
  }

 private:
  ObservationRegistrar& registrar_;
  const QString property_;
  T value_;
};

}  // namespace nv::platform
