#include "intro/pages.h"

#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "screen/screen.h"

namespace zeb::intro {
namespace {

using namespace zeb::screen;

constexpr int kWindow = 0;
constexpr char kTitle[] = " ZEB SCIENCE - [Introduction] ";
constexpr int kBody = pc::attr::kNormal, kNote = pc::attr::kCyan, kHead = pc::attr::kYellow;

constexpr Line kWelcome[] = {
    {3, 4, kBody, "This program helps you prepare for the science section of the ZEB."},
    {4, 4, kBody, "The section asks how well you read, interpret and judge scientific"},
    {5, 4, kBody, "information, more than how many facts you remember."},
    {7, 4, kBody, "The course has forty multiple-choice questions, built on seven"},
    {8, 4, kBody, "reading passages. Some passages come with a chart you can call up."},
    {10, 4, kBody, "The passages are of three kinds:"},
    {12, 6, kNote, "DATA REPRESENTATION"},
    {12, 31, kBody, "tables and graphs to read and compare"},
    {13, 6, kNote, "RESEARCH SUMMARIES"},
    {13, 31, kBody, "experiments, their set-up and results"},
    {14, 6, kNote, "CONFLICTING VIEWPOINTS"},
    {14, 31, kBody, "two or more views of one question, to weigh"},
    {17, 4, kBody, "Turn the pages with the {SPACE BAR} or {PgDn}; go back with {PgUp}."},
};

constexpr Line kMenu[] = {
    {3, 4, kBody, "The menu lists six choices:"},
    {5, 6, kNote, "A.  Introduction"},
    {5, 42, kBody, "these pages"},
    {6, 6, kNote, "B.  Test Mode"},
    {6, 42, kBody, "all forty questions, 35 minutes"},
    {7, 6, kNote, "C.  Explanation Mode"},
    {7, 42, kBody, "your answers, with the reasons"},
    {8, 6, kNote, "D.  Tutorial Mode"},
    {8, 42, kBody, "two tries at each question"},
    {9, 6, kNote, "E.  Score & Analysis"},
    {9, 42, kBody, "totals, and a table by kind"},
    {10, 6, kNote, "F.  Enter Name \\ Clear Score File"},
    {10, 42, kBody, "a new name, a fresh start"},
    {12, 4, kBody, "Only the choices that fit your progress are open; they show"},
    {13, 4, kBody, "brackets, the others show two stars. Explanation and scoring open"},
    {14, 4, kBody, "once the test or the tutorial is finished."},
    {16, 4, kBody, "Move the X with the {SPACE BAR} or the arrow keys and press {ENTER},"},
    {17, 4, kBody, "or type the letter of the choice. {F1} shows help, {ESC} leaves."},
};

constexpr Line kScreens[] = {
    {3, 4, kBody, "On the question screens the passage stands at the top and the"},
    {4, 4, kBody, "question with its four choices below it."},
    {6, 6, kNote, "A B C D  or  F G H J"},
    {6, 30, kBody, "choose an answer"},
    {7, 6, kNote, "UP and DOWN arrows"},
    {7, 30, kBody, "move the passage a line at a time"},
    {8, 6, kNote, "HOME"},
    {8, 30, kBody, "read the whole passage, page by page"},
    {9, 6, kNote, "F9"},
    {9, 30, kBody, "show the chart, when the passage has one"},
    {10, 6, kNote, "F1"},
    {10, 30, kBody, "help for the screen you are on"},
    {11, 6, kNote, "ESC"},
    {11, 30, kBody, "back to the menu; your place is kept"},
    {13, 4, kBody, "Each question uses one set of letters, shown beside its choices."},
    {15, 4, kBody, "Your name, your answers and the test time left are kept in the"},
    {16, 4, kBody, "score file, so you may stop at any time and go on later. Choice F"},
    {17, 4, kBody, "clears it for a new student or a new attempt."},
};

constexpr Line kHints[] = {
    {3, 4, kBody, "Read the question first, then look in the passage for what it asks."},
    {5, 4, kBody, "Check the units and the labels of every table and graph before you"},
    {6, 4, kBody, "compare numbers."},
    {8, 4, kBody, "In a research summary, find what was changed, what was measured and"},
    {9, 4, kBody, "what was kept the same."},
    {11, 4, kBody, "With conflicting viewpoints, put each view into one sentence of your"},
    {12, 4, kBody, "own before you weigh them against each other."},
    {14, 4, kBody, "Keep moving: 35 minutes for forty questions is a little under a"},
    {15, 4, kBody, "minute each. In the test, skip a hard question and come back later."},
    {17, 4, kBody, "Press the {SPACE BAR} to return to the menu."},
};

constexpr char kKeys[] = " <SPACE BAR> NEXT PAGE :  <PgUp> PREVIOUS PAGE :  <ESC> EXIT ";
constexpr char kLastKeys[] = " <SPACE BAR> MENU :  <PgUp> PREVIOUS PAGE :  <ESC> EXIT      ";


}  // namespace

const Page kPages[] = {
    {"WELCOME TO ZEB SCIENCE", kWelcome, sizeof kWelcome / sizeof kWelcome[0]},
    {"THE MENU", kMenu, sizeof kMenu / sizeof kMenu[0]},
    {"THE QUESTION SCREENS", kScreens, sizeof kScreens / sizeof kScreens[0]},
    {"HINTS FOR THE SCIENCE SECTION", kHints, sizeof kHints / sizeof kHints[0]},
};
const int kPageCount = sizeof kPages / sizeof kPages[0];

void draw_page(int index) {
  const Page& page = kPages[index];
  clear_window(kWindow);
  int width = static_cast<int>(std::strlen(page.heading));
  put_at(kWindow, 1, (77 - width) / 2, page.heading, kHead);
  for (int i = 0; i < page.count; ++i) {
    const Line& line = page.lines[i];
    put_at(kWindow, line.row, line.col, line.text, line.attr);
  }
  char number[24];
  std::snprintf(number, sizeof number, "Page %d of %d", index + 1, kPageCount);
  put_at(kWindow, 20, 77 - static_cast<int>(std::strlen(number)), number, kNote);
  put_at(kWindow, 22, 0, index + 1 == kPageCount ? kLastKeys : kKeys, pc::attr::kNormal);
}

void run() {
  begin_screen();
  MAKE_WINDOW(kWindow, kTitle, 0, 0, 24, 78, 1);
  show_window(kWindow);
  int page = 0;
  draw_page(page);
  for (;;) {
    uint16_t key = WINDOW_GETCHE(kWindow);
    const uint8_t ch = pc::key::ascii(key);
    int next = page;
    if (ch == pc::key::ascii(pc::key::kEscape)) break;
    if (ch == pc::key::ascii(pc::key::kSpace) || key == pc::key::kPgDn) next = page + 1;
    if (key == pc::key::kPgUp && page > 0) next = page - 1;
    // Turning past the last page is the way back to the menu.
    if (next == kPageCount) break;
    if (next == page) continue;
    page = next;
    draw_page(page);
  }
  hide_window(kWindow, 1);
  clear_screen();
  pc::exit_program(-99);
}

}  // namespace zeb::intro
