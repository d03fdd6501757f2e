// Types into pierwsza.exe on a real Windows console, key by key as a user
// does, and reads back what the screen shows. Only this way does typed text
// pass through ReadConsoleW: the end-of-input key, surrogate pairs and the
// boundaries between console reads inside one long line. A last case runs
// it with input from a file and its answers on the console, where they
// arrive many at a time.
//
// Usage: console_driver PATH-TO-pierwsza.exe > report
// Prints one line per case and a summary; exits with 1 when any case fails.
#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/console_text.hpp"
#include "driver.hpp"
#include "harness.hpp"
#include "input/input.hpp"
#include "line_rule.hpp"

namespace {

// The program's own lines, as the screen must show them.
constexpr std::string_view greeting[] = {
    "Witaj. Zajmuj\u0119 si\u0119 sprawdzaniem liczb naturalnych pod k\u0105tem pierwszo\u015Bci.",
    "Wykonam poprawne sprawdzenie dla ka\u017Cdej warto\u015Bci mniejszej od 2^64-1,",
    " zapisanej tylko z u\u017Cyciem cyfr 0-9 i zatwierdzonej klawiszem {enter}.",
};
constexpr std::string_view prompt = "Twoja liczba: ";
constexpr std::string_view answer_end = " jest liczb\u0105 pierwsz\u0105.";
// The notice as its row shows it, without its line end.
constexpr std::string_view notice = input_error_notice.substr(0, input_error_notice.size() - 1);

// The most units one console read of the program takes: a line longer than
// that reaches it in pieces, and a character may be split between two.
constexpr std::size_t largest_read = console::max_units_for(console::read_size);

// Wide enough for the longest line the program writes; tall enough that no
// case scrolls its greeting away, however long its typed lines.
constexpr SHORT screen_width = 80;
constexpr SHORT screen_height = 2000;

// ---- Expected answers -------------------------------------------------------

std::string to_utf8(std::u16string_view text) {
  // The system's own conversion, which turns a surrogate half without its
  // partner into U+FFFD, as the program must.
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr,
                                                                 0, nullptr, nullptr)),
                    '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, bytes.data(), static_cast<int>(bytes.size()),
                      nullptr, nullptr);
  return bytes;
}

std::string answer(std::uint64_t n, bool prime) {
  return std::to_string(n) + (prime ? "" : " nie") + std::string(answer_end);
}

// ---- The cases --------------------------------------------------------------

// Keys as UTF-16 units: each unit is one key press, u'\r' is Enter and
// u'\x1A' is Ctrl+Z. A character outside the basic plane is its two halves.
constexpr char16_t enter = u'\r';
constexpr char16_t ctrl_z = u'\x1A';

// One line typed and confirmed with Enter, and the verdict on its value.
struct typed_line {
  std::u16string keys;
  bool prime;
};

enum class ending {
  end_of_input_key,  // Ctrl+Z and Enter at the start of a line: the notice, status 0
  console_closed,    // the console goes away under the program
};

struct console_case {
  std::string_view name;
  std::vector<typed_line> lines;
  // All lines typed at once as soon as the console is there, else each one
  // once its prompt shows.
  bool typed_ahead;
  ending end;
};

std::u16string repeat(std::u16string_view text, std::size_t times) {
  std::u16string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

// A byte k places before the end of a line counts times 10^k, a multiple of
// 2^k, so only a line's last 64 bytes show in its value: each long line below
// ends with what it checks.

// Three UTF-8 bytes, the most that one unit gives.
constexpr std::u16string_view euro = u"\u20AC";

// Lines that bring the most bytes one read can: a first half held over from
// the read before, U+FFFD for it, then a whole read of three-byte characters.
// The half sits at each unit around the end of a read, so a read a little
// longer than its bound meets this too, and each line ends soon after that
// read, where a byte lost or overwritten still shows in the value.
// The last 64 bytes of every line, € … € 3 7, give 13405741939452585221, a
// prime.
std::vector<typed_line> widest_reads() {
  std::vector<typed_line> lines;
  for (std::size_t at = largest_read - 2; at <= largest_read + 2; ++at) {
    lines.push_back(
        {repeat(euro, at - 1) + u"\xD83D" + repeat(euro, largest_read + 2) + u"37", true});
  }
  return lines;
}

// The table of cases. Verdicts on values above 1000 are GNU factor's.
std::vector<console_case> cases() {
  // A read's worth of text but its last unit, which each row chooses.
  const std::u16string all_but_last_unit = repeat(euro, largest_read - 1);
  const auto end_key = ending::end_of_input_key;
  return {
      {"greeting, then Ctrl+Z and Enter at the start of a line", {}, false, end_key},
      {"97", {{u"97", true}}, false, end_key},
      // (196 − 48) · 10 + (133 − 48) = 1565 = 5 · 313
      {"\u0105", {{u"\u0105", false}}, false, end_key},
      // ((1 · 10 + 2) · 10 + 26 − 48) · 10 + 3 = 983, a prime
      {"12, Ctrl+Z, 3", {{{u'1', u'2', ctrl_z, u'3'}, true}}, false, end_key},
      // U+1F600 is F0 9F 98 80: 204220 = 2² · 5 · 10211
      {"a character outside the basic plane", {{u"\U0001F600", false}}, false, end_key},
      // Digits enough for three console reads: 12452437124710337171, a prime
      {"a line of 3,000 digits, then 97",
       {{repeat(u"1234567890", 299) + u"1234567827", true}, {u"97", true}},
       false,
       end_key},
      // The line and its CR fill one read exactly, so its LF comes alone in
      // a read of one unit, which must still end the line:
      // 884874956389893361, a prime.
      {"a line whose CR ends a read, then 97",
       {{repeat(u"1234567890", 136) + u"161", true}, {u"97", true}},
       false,
       end_key},
      // The half waits for a partner that the next read does not bring:
      // U+FFFD, then 23 give 13405741939452777907, a prime.
      {"a lone first half as the last unit of a read",
       {{all_but_last_unit + u"\xD83D" + u"23", true}, {u"97", true}},
       false,
       end_key},
      {"a lone first half, then a whole read of three-byte characters", widest_reads(), false,
       end_key},
      // The halves fall in two reads and still make one character:
      // F0 9F 98 80, then 31 give 4930210878560668559, a prime.
      {"a surrogate pair split between two reads",
       {{all_but_last_unit + u"\U0001F600" + u"31", true}, {u"97", true}},
       false,
       end_key},
      {"lines typed ahead, all at once",
       {{u"2", true}, {u"4", false}, {u"\u0105", false}, {u"97", true}},
       true,
       end_key},
      {"97, then the console closes", {{u"97", true}}, false, ending::console_closed},
  };
}

// ---- The console ------------------------------------------------------------

// The program, started in a console of its own.
struct child {
  PROCESS_INFORMATION process{};
  HANDLE input = INVALID_HANDLE_VALUE;   // the console's input queue, for typing
  HANDLE screen = INVALID_HANDLE_VALUE;  // its screen buffer, for reading
  std::string wine_fault;                // why its start was Wine's fault, when it was
};

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Starts path in a console of its own, joins that console and makes its
// screen large enough; otherwise why not. CREATE_NO_WINDOW gives the
// console no window: started by wine with no terminal, this driver has none
// to share, and AllocConsole fails under Wine. The console exists only once
// the program has started up, so the attach is tried again every few
// milliseconds, until the program has ended or patience runs out. A start
// that met Wine's fault is noted in the child.
std::optional<std::string> start_joined(child& c, const std::string& what, const std::wstring& path,
                                        const std::wstring& command, HANDLE job) {
  const std::optional<PROCESS_INFORMATION> process =
      start_in_job(path, command, job, CREATE_NO_WINDOW, nullptr);
  if (!process) {
    const DWORD error = GetLastError();
    c.wine_fault = start_fault(error);
    return what + " did not start: error " + std::to_string(error);
  }
  c.process = *process;
  FreeConsole();  // a driver started in a terminal has a console of its own
  const wait_end joined =
      wait_until(c.process.hProcess, [&] { return AttachConsole(c.process.dwProcessId) != 0; });
  if (joined == wait_end::ended) return what + " ended before its console could be joined";
  if (joined == wait_end::stalled) {
    return std::string(harness::stalled) + "its console could not be joined within " +
           seconds_of_patience();
  }
  c.input = open_console(L"CONIN$");
  c.screen = open_console(L"CONOUT$");
  if (!SetConsoleScreenBufferSize(c.screen, {screen_width, screen_height})) {
    return "could not enlarge the screen";
  }
  return std::nullopt;
}

INPUT_RECORD key(char16_t unit, bool down) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& k = r.Event.KeyEvent;
  k.bKeyDown = down;
  k.wRepeatCount = 1;
  k.uChar.UnicodeChar = static_cast<wchar_t>(unit);
  if (unit == enter) {
    k.wVirtualKeyCode = VK_RETURN;
  } else if (unit == ctrl_z) {
    k.wVirtualKeyCode = 'Z';
    k.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  return r;
}

// Presses and releases one key per unit.
bool type(HANDLE input, std::u16string_view keys) {
  std::vector<INPUT_RECORD> records;
  for (const char16_t unit : keys) {
    records.push_back(key(unit, true));
    records.push_back(key(unit, false));
  }
  DWORD written = 0;
  return WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) &&
         written == records.size();
}

std::string utf8_of(std::wstring_view text) {
  return to_utf8({reinterpret_cast<const char16_t*>(text.data()), text.size()});
}

// The screen's rows down to the cursor, in UTF-8, each without the blanks
// that pad it. The cursor's row is kept up to the cursor, so a prompt keeps
// the space it ends in.
std::vector<std::string> screen_rows(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return {};
  const auto width = static_cast<std::size_t>(info.dwSize.X);
  const auto rows = static_cast<std::size_t>(info.dwCursorPosition.Y) + 1;
  std::wstring cells(width * rows, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(screen, cells.data(), static_cast<DWORD>(cells.size()), {0, 0},
                              &read);
  std::vector<std::string> text;
  for (std::size_t y = 0; y < rows; ++y) {
    std::wstring_view row(cells.data() + y * width, width);
    if (y + 1 == rows) {
      row = row.substr(0, static_cast<std::size_t>(info.dwCursorPosition.X));
    } else {
      row = row.substr(0, row.find_last_not_of(L' ') + 1);
    }
    text.push_back(utf8_of(row));
  }
  return text;
}

std::size_t prompts_on(const std::vector<std::string>& rows) {
  std::size_t count = 0;
  for (const std::string& row : rows) count += row.starts_with(prompt);
  return count;
}

// Polls the screen until it shows the count-th prompt with nothing typed
// after it yet; otherwise why not: the program ended, or patience ran out.
std::optional<std::string> wait_for_prompt(const child& c, std::size_t count) {
  const std::string which = "prompt " + std::to_string(count);
  switch (wait_until(c.process.hProcess, [&] {
    const std::vector<std::string> rows = screen_rows(c.screen);
    return prompts_on(rows) >= count && !rows.empty() && rows.back() == prompt;
  })) {
    case wait_end::met:
      return std::nullopt;
    case wait_end::ended:
      return "the program ended before " + which;
    case wait_end::stalled:
      break;
  }
  return std::string(harness::stalled) + "waited " + seconds_of_patience() + " for " + which;
}

// ---- Running a case ---------------------------------------------------------

// The processes whose parent is pid, by executable name.
std::vector<DWORD> children_named(DWORD pid, std::wstring_view name) {
  std::vector<DWORD> found;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID == pid && _wcsicmp(entry.szExeFile, name.data()) == 0) {
      found.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return found;
}

// Closes the program's console from outside, as closing its window does on
// Windows. Under Wine a console with no window is served by a conhost.exe
// that the program starts, and ending that process ends the console. Every
// process still attached to it then ends at once (with status 0 under
// Wine 8), so this driver leaves it first.
bool close_console(const child& c) {
  FreeConsole();
  bool closed = false;
  for (const DWORD pid : children_named(c.process.dwProcessId, L"conhost.exe")) {
    const HANDLE host = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (host == nullptr) continue;
    closed |= TerminateProcess(host, 1) != 0;
    CloseHandle(host);
  }
  return closed;
}

// The rows the program itself writes, in order: its greeting, answers and
// notice. Prompts and the echo of typed text are left out.
std::vector<std::string> program_lines(const std::vector<std::string>& rows) {
  std::vector<std::string> lines;
  for (const std::string& row : rows) {
    const bool greets =
        std::find(std::begin(greeting), std::end(greeting), row) != std::end(greeting);
    if (greets || row.ends_with(answer_end) || row == notice) lines.push_back(row);
  }
  return lines;
}

std::vector<std::string> expected_lines(const console_case& c) {
  std::vector<std::string> lines(std::begin(greeting), std::end(greeting));
  for (const typed_line& line : c.lines)
    lines.push_back(answer(line_rule::value_of(to_utf8(line.keys)), line.prime));
  if (c.end == ending::end_of_input_key) lines.emplace_back(notice);
  return lines;
}

// Where the program's lines on the screen first differ from those
// expected; empty when they agree.
std::string first_difference(const std::vector<std::string>& shown,
                             const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i >= shown.size()) return "expected \"" + expected[i] + "\", the screen ends before";
    if (shown[i] != expected[i]) {
      return "expected \"" + expected[i] + "\", the screen shows \"" + shown[i] + "\"";
    }
  }
  if (shown.size() > expected.size())
    return "the screen shows more: \"" + shown[expected.size()] + "\"";
  return "";
}

// What a case saw: why it failed (empty when it passed), the screen's rows,
// and the exit status once the program has ended.
struct screen_outcome {
  std::string failure;
  std::vector<std::string> rows;
  std::optional<DWORD> status;
};

// A case that stopped before its end: the screen so far, and the exit
// status if the program has already ended.
screen_outcome failed(std::string why, const child& c) {
  return {std::move(why), screen_rows(c.screen), exit_status(c.process.hProcess)};
}

bool type_line(const child& c, const typed_line& line) { return type(c.input, line.keys + enter); }

// Types the case's lines into the program's console, ends the program as
// the case says and checks what the screen shows and how the program ended.
screen_outcome run_steps(child& c, const console_case& cc) {
  if (cc.typed_ahead) {
    for (const typed_line& line : cc.lines) {
      if (!type_line(c, line)) return failed("could not type", c);
    }
  } else {
    for (std::size_t i = 0; i < cc.lines.size(); ++i) {
      if (std::optional<std::string> why = wait_for_prompt(c, i + 1)) {
        return failed(std::move(*why), c);
      }
      if (!type_line(c, cc.lines[i])) return failed("could not type", c);
    }
  }
  if (std::optional<std::string> why = wait_for_prompt(c, cc.lines.size() + 1)) {
    return failed(*why + ", the one after the last line", c);
  }

  screen_outcome r;
  if (cc.end == ending::end_of_input_key) {
    type(c.input, std::u16string{ctrl_z, enter});
    r.status = wait_for_exit(c.process.hProcess);
    r.rows = screen_rows(c.screen);
  } else {
    r.rows = screen_rows(c.screen);
    if (!close_console(c)) return failed("found no console host to close", c);
    r.status = wait_for_exit(c.process.hProcess);
  }
  if (!r.status) {
    r.failure = std::string(harness::stalled) + "still running " + seconds_of_patience() +
                " after " +
                (cc.end == ending::end_of_input_key ? "Ctrl+Z and Enter" : "its console closed");
  } else if (cc.end == ending::end_of_input_key && *r.status != 0) {
    r.failure = "exit status " + std::to_string(*r.status);
  } else if (std::string difference = first_difference(program_lines(r.rows), expected_lines(cc));
             !difference.empty()) {
    r.failure = std::move(difference);
  } else if (prompts_on(r.rows) != cc.lines.size() + 1) {
    r.failure = std::to_string(prompts_on(r.rows)) + " prompts";
  }
  return r;
}

// Ends a case: the program, which a failed case may leave waiting for
// input, and the driver's hold on its console, so that the console's host
// ends with it before the next case.
void end_case(child& c) {
  if (c.process.hProcess == nullptr) return;  // it did not start
  if (!exit_status(c.process.hProcess)) {
    TerminateProcess(c.process.hProcess, ended_by_driver);
    WaitForSingleObject(c.process.hProcess, patience_ms);
  }
  for (const HANDLE h : {c.input, c.screen}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  FreeConsole();
  CloseHandle(c.process.hProcess);
}

// Shortens a row of typed text that fills the screen's width, cutting it
// between two characters.
std::string shown(const std::string& row) {
  if (row.size() <= 60) return row;
  std::size_t cut = 40;
  while ((static_cast<unsigned char>(row[cut]) & 0xC0) == 0x80) --cut;
  return row.substr(0, cut) + "…";
}

// What the report says of a case: on a pass what the program did, as
// given, and on a failure the last rows of the screen.
outcome reported(const screen_outcome& s, const child& c, const std::string& passed) {
  outcome r{s.failure, s.status, "", c.wine_fault};
  if (s.failure.empty()) {
    add_note(r.details, passed);
  } else {
    std::string screen = "screen:";
    const std::size_t from = s.rows.size() > 12 ? s.rows.size() - 12 : 0;
    for (std::size_t i = from; i < s.rows.size(); ++i) screen += "\n    " + shown(s.rows[i]);
    add_note(r.details, screen);
  }
  return r;
}

// What the program wrote after its greeting.
std::string after_greeting(const std::vector<std::string>& rows) {
  const std::vector<std::string> lines = program_lines(rows);
  std::string text;
  for (std::size_t i = std::size(greeting); i < lines.size(); ++i) {
    text += (text.empty() ? "| " : " | ") + lines[i];
  }
  return text;
}

outcome drive(const std::wstring& program, HANDLE job, const console_case& cc) {
  child c;
  const std::optional<std::string> why =
      start_joined(c, "the program", program, L"\"" + program + L"\"", job);
  const screen_outcome r = why ? failed(*why, c) : run_steps(c, cc);
  end_case(c);
  return reported(r, c, after_greeting(r.rows));
}

// ---- Input from a file, answers on the console -------------------------------

// `pierwsza.exe < file` with the answers on a console: input from a file
// never waits, so the answers are gathered and reach the console together,
// converted in pieces of at most 4096 bytes, each of which must end between
// two characters. The lines are chosen so that the 4097th byte written is
// the second of an ą, where a piece cut at 4096 bytes would split it.
constexpr std::size_t piece_bytes = 4096;

// The lines of the file, the screen's rows as the program must leave them,
// and its output as bytes.
struct redirected_session {
  std::string input;
  std::vector<std::string> rows;
  std::string output;
};

// 10^k, composite from k = 1 on, then 150 lines of 2; k is the least for
// which the piece boundary falls inside a character. Empty when none does.
std::optional<redirected_session> session_across_a_piece_boundary() {
  for (int k = 0; k < 20; ++k) {
    redirected_session s;
    for (const std::string_view line : greeting) {
      s.rows.emplace_back(line);
      s.output += std::string(line) + "\n";
    }
    const std::string first = "1" + std::string(static_cast<std::size_t>(k), '0');
    for (int i = 0; i < 151; ++i) {
      const std::string number = i == 0 ? first : "2";
      s.input += number + "\n";
      s.rows.push_back(std::string(prompt) + answer(std::stoull(number), number == "2"));
      s.output += s.rows.back() + "\n";
    }
    // The last prompt meets the end of the file: the notice follows it.
    s.rows.push_back(std::string(prompt) + std::string(notice));
    s.rows.emplace_back();  // the cursor's row
    if ((static_cast<unsigned char>(s.output.at(piece_bytes)) & 0xC0) == 0x80) return s;
  }
  return std::nullopt;
}

// The session run by cmd.exe in a console of its own, which holds the
// program back with `pause` until this driver has joined the console and
// pressed a key: the program could otherwise end, and its console with it,
// before the driver could read the screen. Its 150 answers in one report
// line would say little: a pass reports their count instead.
outcome drive_redirected(const std::wstring& program, HANDLE job) {
  const std::optional<redirected_session> session = session_across_a_piece_boundary();
  if (!session) return {"no line puts a character across the piece boundary", {}, {}, {}};
  wchar_t full_program[MAX_PATH + 1];
  wchar_t system[MAX_PATH + 1];
  if (!GetFullPathNameW(program.c_str(), MAX_PATH + 1, full_program, nullptr) ||
      !GetSystemDirectoryW(system, MAX_PATH + 1)) {
    return {
        "no path for the program or cmd.exe: error " + std::to_string(GetLastError()), {}, {}, {}};
  }
  const std::optional<std::wstring> input_path = temporary_file(session->input);
  if (!input_path) {
    return {"could not write the input file: error " + std::to_string(GetLastError()), {}, {}, {}};
  }

  child c;
  screen_outcome r;
  if (std::optional<std::string> why =
          start_joined(c, "cmd.exe", std::wstring(system) + L"\\cmd.exe",
                       L"cmd.exe /c \"pause >nul & \"" + std::wstring(full_program) + L"\" < \"" +
                           *input_path + L"\"\"",
                       job)) {
    r = failed(std::move(*why), c);
  } else if (!type(c.input, std::u16string{enter})) {
    r = failed("could not type", c);
  } else if (!(r.status = wait_for_exit(c.process.hProcess))) {
    r = failed(std::string(harness::stalled) + "still running " + seconds_of_patience() +
                   " after its pause ended",
               c);
  } else {
    r.rows = screen_rows(c.screen);
    if (*r.status != 0) {
      r.failure = "exit status " + std::to_string(*r.status);
    } else if (r.rows != session->rows) {
      r.failure = first_difference(r.rows, session->rows);
      if (r.failure.empty()) r.failure = "the screen shows other rows";
    }
  }
  end_case(c);
  DeleteFileW(input_path->c_str());
  return reported(r, c, "its " + std::to_string(r.rows.size()) + " rows as expected");
}

}  // namespace

int main() {
  // Each case leaves this driver's console for the program's, and with it
  // any report written to that console.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    std::fprintf(stderr, "console_driver: redirect standard output (as ctest does, or | cat)\n");
    return 2;
  }
  return run_driver("console_driver", [](const std::wstring& program, HANDLE job) {
    std::vector<driver_case> all;
    for (const console_case& cc : cases()) {
      all.push_back({std::string(cc.name), [=] { return drive(program, job, cc); }});
    }
    all.push_back({"input from a file, its answers on the console in pieces",
                   [=] { return drive_redirected(program, job); }});
    return all;
  });
}
