#include "common/desktop_open.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <system_error>

namespace tesma {

QUrl DesktopUrlOf(const std::string& target, const std::filesystem::path& workingFolder) {
  const QString text = QString::fromStdString(target);
  std::filesystem::path path(target);
  if (path.is_relative() && !target.empty()) path = workingFolder / path;
  std::error_code ec;
  const bool existing = !target.empty() && std::filesystem::exists(path, ec);
  // A scheme is at least two letters long, so a name such as "a:b.txt" is never taken for an address
  // unless nothing of that name exists.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  if (!existing && scheme.match(text).hasMatch()) return QUrl(text);
  if (!existing && text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
    return QUrl(QStringLiteral("http://") + text);
  }
  return QUrl::fromLocalFile(QString::fromStdString(path.lexically_normal().string()));
}

bool DesktopShell::HasDesktopOpener() { return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty(); }

void DesktopShell::Open(const std::string& target) {
  const QUrl url = DesktopUrlOf(target, workingFolder_);
  // Qt only prints to stderr when it finds no opener; the user must hear something instead.
  if (HasDesktopOpener() && QDesktopServices::openUrl(url)) return;
  if (fallback_)
    fallback_(target,
              url.isLocalFile() ? std::filesystem::path(url.toLocalFile().toStdString()) : std::filesystem::path());
}

}  // namespace tesma
