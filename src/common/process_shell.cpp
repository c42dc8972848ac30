#include "common/process_shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace tesma {
namespace {

QStringList ArgumentList(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const auto& a : arguments) list.append(QString::fromStdString(a));
  return list;
}

// The child shares our terminal for its output and reads an empty input, so it never blocks on a pipe
// nobody reads.
std::unique_ptr<QProcess> StartWaited(const std::string& program, const std::vector<std::string>& arguments) {
  auto process = std::make_unique<QProcess>();
  process->setProgram(QString::fromStdString(program));
  process->setArguments(ArgumentList(arguments));
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted(-1)) return nullptr;
  return process;
}

}  // namespace

std::string CommandLineText(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = program;
  for (const auto& a : arguments) line += " " + a;
  return line;
}

bool ProcessShell::Run(const std::string& program, const std::vector<std::string>& arguments, int mode,
                       const Progress& progress) {
  if (mode != 2 && mode != 3) {
    // Detached: the program is nobody's child here, so it leaves no zombie and outlives any object of ours.
    return QProcess::startDetached(QString::fromStdString(program), ArgumentList(arguments));
  }
  QElapsedTimer elapsed;
  elapsed.start();
  std::unique_ptr<QProcess> process = StartWaited(program, arguments);
  if (!process) return false;
  if (mode == 2) {
    process->waitForFinished(-1);
    return true;
  }
  const std::string commandLine = CommandLineText(program, arguments);
  bool stop = false;
  while (!process->waitForFinished(1000) && process->state() != QProcess::NotRunning) {
    QCoreApplication::processEvents();
    if (progress) progress(commandLine, elapsed.elapsed(), stop);
    if (stop) {
      // Ending the wait does not end the program: the process object lives on until the program ends
      // (destroying it would kill the program).
      if (process->state() != QProcess::NotRunning) {
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
      }
      break;
    }
  }
  return true;
}

}  // namespace tesma
