#include "speech/screen_reader.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tesma {
namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kEnabled = QStringLiteral("ScreenReaderEnabled");

}  // namespace

ScreenReaderWatch::ScreenReaderWatch(SharedWindowState& state, SpeechSettings::ScreenReader setting, QObject* parent)
    : QObject(parent), state_(state) {
  Follow(setting);
}

void ScreenReaderWatch::Follow(SpeechSettings::ScreenReader setting) {
  setting_ = setting;
  if (setting != SpeechSettings::ScreenReader::FollowDesktop) {
    state_.screenReaderAlongside = setting == SpeechSettings::ScreenReader::On;
    return;
  }
  state_.screenReaderAlongside = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // D-Bus signals connect by slot name only; the screen reader can start or stop at any time.
  if (!listening_) {
    listening_ = bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                             SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
  }
  Ask();
}

void ScreenReaderWatch::Ask() {
  QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
  get << kStatus << kEnabled;
  // Asked without waiting: the start-up does not wait for the bus (it may first have to be started).
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    QDBusPendingReply<QDBusVariant> reply = *call;
    // A reply that comes after the user has decided for himself is no longer wanted.
    if (!reply.isError() && setting_ == SpeechSettings::ScreenReader::FollowDesktop) {
      state_.screenReaderAlongside = reply.value().variant().toBool();
    }
    call->deleteLater();
  });
}

void ScreenReaderWatch::PropertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated) {
  if (interface != kStatus || setting_ != SpeechSettings::ScreenReader::FollowDesktop) return;
  if (auto it = changed.find(kEnabled); it != changed.end()) {
    state_.screenReaderAlongside = it->toBool();
  } else if (invalidated.contains(kEnabled)) {
    Ask();
  }
}

}  // namespace tesma
