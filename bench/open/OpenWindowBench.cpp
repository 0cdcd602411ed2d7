// SPDX-License-Identifier: GPL-3.0-or-later
// The open benchmark: starts an editor on a large note made from the corpus
// under a running X server and watches it from outside, as a user would see
// it. It reports when the first window is mapped, when its picture stops
// changing (text stable), when the editor's main thread falls idle, the
// main thread's and the process's CPU time, and the memory held at the end.
// Single-threaded; needs DISPLAY (run it under xvfb-run).
//
//   norvel-open-bench [--size BYTES | --note FILE] [--label NAME] [--shots FOLDER] [--changes] -- EDITOR [ARGS]
//
// With --note, the editor opens a copy of FILE instead of a note made from
// the corpus.
//
// With --shots, the first painted and the last picture are saved there; with
// --changes too, every changed picture, named by its time after start.
//
// The note's path is appended to EDITOR's arguments. The editor gets a fresh
// HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR, so no running instance or saved
// window state takes part.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The picture counts as changed when more pixels than this differ: the
// blinking caret alone does not change it.
constexpr int changedPixels = 400;
// Text is stable after the picture has not changed for this long.
constexpr double stableSeconds = 2.0;
// The main thread is idle once it used less than this share of a core over
// an idle window.
constexpr double idleShare = 0.05;
constexpr double idleWindowSeconds = 0.5;
// The whole run ends after this long at most.
constexpr double runLimitSeconds = 90;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A note of `size` bytes: the corpus files joined, repeated, cut at a line end.
QByteArray largeNote(qsizetype size) {
  const QDir folder(QStringLiteral(NORVEL_CORPUS_DIR));
  QByteArray corpus;
  for (const QString& name : folder.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    corpus += file.readAll();
    if (!corpus.endsWith('\n')) corpus += '\n';
  }
  if (corpus.isEmpty()) corpus = "# A note\n\nA paragraph with **bold** and *italic* text.\n\n";
  QByteArray note;
  note.reserve(size + corpus.size());
  while (note.size() < size) note += corpus;
  const qsizetype cut = note.lastIndexOf('\n', size - 1);
  note.truncate(cut < 0 ? size : cut + 1);
  return note;
}

// CPU seconds of a process (`task` < 0) or of one of its threads, from /proc.
std::optional<double> cpuSeconds(pid_t pid, pid_t task) {
  const std::string path = task < 0 ? "/proc/" + std::to_string(pid) + "/stat"
                                    : "/proc/" + std::to_string(pid) + "/task/" + std::to_string(task) + "/stat";
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray line = file.readAll();
  // Fields after the command name, which may hold spaces, in parentheses.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return std::nullopt;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

std::optional<double> residentMegabytes(pid_t pid) {
  QFile file(QStringLiteral("/proc/%1/status").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  }
  return std::nullopt;
}

// The X side: the editor's largest mapped top-level window and its picture.
class Screen {
 public:
  Screen() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~Screen() { xcb_disconnect(connection_); }
  bool isOpen() const { return !xcb_connection_has_error(connection_); }

  std::vector<xcb_window_t> mappedTopLevels() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    std::vector<xcb_window_t> windows;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
    if (!tree) return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      xcb_get_window_attributes_reply_t* attributes =
          xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
      if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
        windows.push_back(children[i]);
      free(attributes);
    }
    free(tree);
    return windows;
  }

  // The largest mapped top-level window not in `before`, if any.
  std::optional<xcb_window_t> newWindow(const std::vector<xcb_window_t>& before) {
    std::optional<xcb_window_t> best;
    int bestArea = 200 * 200;
    for (xcb_window_t window : mappedTopLevels()) {
      if (std::find(before.begin(), before.end(), window) != before.end()) continue;
      xcb_get_geometry_reply_t* geometry =
          xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
      if (geometry && geometry->width * geometry->height > bestArea) {
        bestArea = geometry->width * geometry->height;
        best = window;
      }
      free(geometry);
    }
    return best;
  }

  // The window's picture, empty when it cannot be read.
  QImage picture(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry) return {};
    const int width = geometry->width, height = geometry->height;
    free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
    if (!image) return {};
    QImage result;
    if (image->depth == 24 && xcb_get_image_data_length(image) >= width * height * 4) {
      result = QImage(xcb_get_image_data(image), width, height, width * 4, QImage::Format_RGB32).copy();
    }
    free(image);
    return result;
  }

 private:
  xcb_connection_t* connection_;
};

int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* lineA = reinterpret_cast<const quint32*>(a.constScanLine(y));
    const auto* lineB = reinterpret_cast<const quint32*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) count += (lineA[x] & 0xffffff) != (lineB[x] & 0xffffff);
  }
  return count;
}

// A picture of one colour: the window mapped but not painted yet.
bool isBlank(const QImage& picture) {
  const QRgb corner = picture.pixel(0, 0);
  for (int y = 0; y < picture.height(); y += 7) {
    for (int x = 0; x < picture.width(); x += 7) {
      if (picture.pixel(x, y) != corner) return false;
    }
  }
  return true;
}

struct Figures {
  std::optional<double> mapped, stable, idle, mainCPU, processCPU, rss;
};

std::string figure(std::optional<double> value, const char* format) {
  if (!value) return "-";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, *value);
  return buffer;
}

const char* verdict(std::optional<double> value, double target) {
  return !value ? "-" : *value < target ? "met" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
  qsizetype size = 11'010'048;  // 10.5 MB
  std::string label = "norvel";
  QString shots;
  QString source;
  bool changes = false;
  int commandAt = -1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--") && i + 1 < argc) {
      commandAt = i + 1;
      break;
    }
    if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      size = std::atoll(argv[++i]);
    } else if (!std::strcmp(argv[i], "--note") && i + 1 < argc) {
      source = QString::fromLocal8Bit(argv[++i]);
    } else if (!std::strcmp(argv[i], "--label") && i + 1 < argc) {
      label = argv[++i];
    } else if (!std::strcmp(argv[i], "--shots") && i + 1 < argc) {
      shots = QString::fromLocal8Bit(argv[++i]);
    } else if (!std::strcmp(argv[i], "--changes")) {
      changes = true;
    }
  }
  if (commandAt < 0 || size <= 0) {
    std::fprintf(
        stderr, "usage: %s [--size BYTES | --note FILE] [--label NAME] [--shots FOLDER] [--changes] -- EDITOR [ARGS]\n",
        argv[0]);
    return 2;
  }
  Screen screen;
  if (!screen.isOpen()) {
    std::fprintf(stderr, "norvel-open-bench: no X display (run under xvfb-run)\n");
    return 2;
  }

  QTemporaryDir home;
  QDir(home.path()).mkpath(QStringLiteral("config"));
  QDir(home.path()).mkpath(QStringLiteral("runtime"));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString notePath = home.filePath(QStringLiteral("Large note.md"));
  {
    QByteArray text;
    if (!source.isEmpty()) {
      QFile given(source);
      if (!given.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "norvel-open-bench: cannot read %s\n", qPrintable(source));
        return 1;
      }
      text = given.readAll();
      size = text.size();
    } else {
      text = largeNote(size);
    }
    QFile note(notePath);
    if (!note.open(QIODevice::WriteOnly) || note.write(text) < 0) {
      std::fprintf(stderr, "norvel-open-bench: cannot write %s\n", qPrintable(notePath));
      return 1;
    }
  }

  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string each = *entry;
    if (each.rfind("HOME=", 0) && each.rfind("XDG_CONFIG_HOME=", 0) && each.rfind("XDG_RUNTIME_DIR=", 0))
      environment.push_back(each);
  }
  environment.push_back("HOME=" + home.path().toStdString());
  environment.push_back("XDG_CONFIG_HOME=" + home.filePath(QStringLiteral("config")).toStdString());
  environment.push_back("XDG_RUNTIME_DIR=" + home.filePath(QStringLiteral("runtime")).toStdString());
  std::vector<char*> envp;
  for (std::string& each : environment) envp.push_back(each.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments(argv + commandAt, argv + argc);
  arguments.push_back(notePath.toStdString());
  std::vector<char*> argp;
  for (std::string& each : arguments) argp.push_back(each.data());
  argp.push_back(nullptr);

  const std::vector<xcb_window_t> before = screen.mappedTopLevels();
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argp[0], nullptr, nullptr, argp.data(), envp.data()) != 0) {
    std::fprintf(stderr, "norvel-open-bench: cannot start %s\n", argp[0]);
    return 1;
  }

  Figures figures;
  std::optional<xcb_window_t> window;
  QImage last, first;
  double lastChange = 0;
  // Main-thread CPU samples (time, seconds) for the idle window.
  std::vector<std::pair<double, double>> samples;
  while (secondsSince(start) < runLimitSeconds) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "norvel-open-bench: the editor ended early\n");
      return 1;
    }
    const double now = secondsSince(start);
    if (!window) {
      window = screen.newWindow(before);
      if (window) figures.mapped = now;
    }
    if (window) {
      const QImage picture = screen.picture(*window);
      if (!picture.isNull()) {
        if (first.isNull() && !isBlank(picture)) first = picture;
        if (last.isNull() || differingPixels(picture, last) > changedPixels) {
          last = picture;
          lastChange = now;
          if (changes && !shots.isEmpty()) {
            QDir().mkpath(shots);
            picture.save(QDir(shots).filePath(
                QStringLiteral("%1-%2.png").arg(QString::fromStdString(label)).arg(now, 0, 'f', 3)));
          }
        }
      }
    }
    if (const auto cpu = cpuSeconds(pid, pid)) samples.emplace_back(now, *cpu);
    // Idle: the last window of samples used little of a core.
    const auto windowStart =
        std::find_if(samples.begin(), samples.end(), [&](const auto& s) { return s.first >= now - idleWindowSeconds; });
    const bool quiet =
        window && now - samples.front().first > idleWindowSeconds && windowStart != samples.end() &&
        (samples.back().second - windowStart->second) < idleShare * (samples.back().first - windowStart->first);
    if (quiet && !figures.idle) figures.idle = windowStart->first;
    if (!quiet) figures.idle.reset();
    if (window && figures.idle && now - lastChange > stableSeconds && now - *figures.idle > stableSeconds) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  if (window) figures.stable = lastChange;
  figures.mainCPU = cpuSeconds(pid, pid);
  figures.processCPU = cpuSeconds(pid, -1);
  figures.rss = residentMegabytes(pid);
  if (!shots.isEmpty() && window) {
    QDir().mkpath(shots);
    first.save(QDir(shots).filePath(QString::fromStdString(label + "-first.png")));
    last.save(QDir(shots).filePath(QString::fromStdString(label + "-last.png")));
  }
  kill(pid, SIGTERM);
  for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) != pid; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  std::printf("\n==== open a %.1f MB note in a window: %s ====\n", double(size) / 1048576.0, label.c_str());
  std::printf("  %-34s %10s %10s %8s\n", "", "measured", "target", "");
  std::printf("  %-34s %10s %10s %8s\n", "window mapped after start (s)", figure(figures.mapped, "%.2f").c_str(),
              "< 0.30", verdict(figures.mapped, 0.3));
  std::printf("  %-34s %10s %10s %8s\n", "text stable after start (s)", figure(figures.stable, "%.2f").c_str(),
              "< 1.00", verdict(figures.stable, 1.0));
  std::printf("  %-34s %10s %10s %8s\n", "main thread idle after start (s)", figure(figures.idle, "%.2f").c_str(),
              "< 3.00", verdict(figures.idle, 3.0));
  std::printf("  %-34s %10s\n", "main thread CPU (s)", figure(figures.mainCPU, "%.2f").c_str());
  std::printf("  %-34s %10s\n", "process CPU (s)", figure(figures.processCPU, "%.2f").c_str());
  std::printf("  %-34s %10s %10s %8s\n", "RSS at the end (MB)", figure(figures.rss, "%.0f").c_str(), "< 300",
              verdict(figures.rss, 300));
  return window ? 0 : 1;
}
