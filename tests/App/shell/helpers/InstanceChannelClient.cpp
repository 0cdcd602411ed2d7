// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the instance channel as a later launch would, for the tests that
// need real processes.
// Usage:
//   InstanceChannelClient [ARGUMENT…]
//     forwards the arguments (made absolute against the working directory)
//     to the running instance; exits 0 when acknowledged, 1 when the
//     instance never answered, 3 when no instance listens.
//   InstanceChannelClient --claim [ARGUMENT…]
//     forwards like a windowed launch, or becomes the instance: then prints
//     "listening", and one line per event it receives: the items as a JSON
//     array (a path, or null for an unusable item), "[]" for a reopen.
//     Exits 0 after forwarding, 1 when unanswered, 2 when no channel.
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

#include "App/shell/InstanceChannel.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  const bool claiming = !arguments.isEmpty() && arguments.first() == QLatin1String("--claim");
  if (claiming) arguments.removeFirst();
  const QList<nv::OpenItem> items = nv::OpenRequests::itemsFromArguments(arguments, QDir::currentPath());

  if (!claiming) {
    switch (nv::InstanceChannel::forward(items)) {
      case nv::InstanceChannel::Forwarding::delivered:
        return 0;
      case nv::InstanceChannel::Forwarding::unacknowledged:
        std::fputs("The running instance does not answer.\n", stderr);
        return 1;
      case nv::InstanceChannel::Forwarding::noInstance:
        return 3;
    }
  }

  nv::InstanceChannel channel;
  channel.setReceiver([](const QList<nv::OpenItem>& received) {
    QJsonArray line;
    for (const nv::OpenItem& item : received) line.append(item.path ? QJsonValue(*item.path) : QJsonValue());
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
  });
  const nv::InstanceChannel::ClaimResult result = channel.claim(items);
  if (!result.message.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(result.message));
  switch (result.claim) {
    case nv::InstanceChannel::Claim::forwarded:
      return 0;
    case nv::InstanceChannel::Claim::unacknowledged:
      return 1;
    case nv::InstanceChannel::Claim::unavailable:
      return 2;
    case nv::InstanceChannel::Claim::instance:
      break;
  }
  std::fputs("listening\n", stdout);
  std::fflush(stdout);
  return QCoreApplication::exec();
}
