// The markup builder: the HTML its fields give, byte for byte, and the
// "markup." commands of the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFlashMarkup.h"
#include "CPRXOCXCtrl.h"
#include "CPrxOcxDlg.h"
#include "PageTestSupport.h"

namespace {

// These are the inputs for each CFlashMarkup setter, with the expected markup and ID. underline
// alone may be null, which skips its setter.
struct MarkupCase {
    const char* name;
    const char* text;
    const char* positions;
    const char* function;
    const char* underline;  // argument of "markup.setUnderlineLinks"; null: left as made
    const char* color;
    const char* selected;
    const char* selectedColor;
    const char* alignment;
    const char* result;
    const char* id;
};

}  // namespace

TEST(FlashMarkup, ComputeGivesTheMarkupByteForByte)
{
    // The first position field is the ID. The pairs after it are start and length, so in "7,3,4"
    // the ID is 7 and the link is "chat". Links are numbered in the asfunction call. A selected
    // index replaces its link with the selected colour, while -1 selects nothing. Only "1" or the
    // default underlines links. Fields are read up to their first non-digit, so "1x" gives 1 and
    // "2.9" gives 2. After a link, text resumes at start plus length: "1,-2,3" links "abc" and
    // then repeats "bc".
    const std::vector<MarkupCase> cases = {
        {"one link, underlined", "Le chat dort", "7,3,4", "onWord", nullptr, "", "", "", "",
         "Le <U><A HREF=\"asfunction:onWord,0\">chat</A></U> dort", "7"},
        {"the link selected", "Le chat dort", "7,3,4", "onWord", nullptr, "", "0", "FF0000", "",
         "Le <FONT COLOR=\"#FF0000\">chat</FONT> dort", "7"},
        {"selection -1: a link", "Le chat dort", "7,3,4", "onWord", nullptr, "", "-1", "FF0000", "",
         "Le <U><A HREF=\"asfunction:onWord,0\">chat</A></U> dort", "7"},
        {"underline 0", "Le chat dort", "7,3,4", "onWord", "0", "", "", "", "",
         "Le <A HREF=\"asfunction:onWord,0\">chat</A> dort", "7"},
        {"underline true", "Le chat dort", "7,3,4", "onWord", "true", "", "", "", "",
         "Le <A HREF=\"asfunction:onWord,0\">chat</A> dort", "7"},
        {"underline 01", "ab", "1,0,1", "f", "01", "", "", "", "", "<A HREF=\"asfunction:f,0\">a</A>b", "1"},
        {"underline 1", "ab", "1,0,1", "f", "1", "", "", "", "", "<U><A HREF=\"asfunction:f,0\">a</A></U>b", "1"},
        {"centre in lower case", "Le chat", "", "", nullptr, "", "", "", "center", "<P ALIGN=\"CENTER\">Le chat", ""},
        {"right", "x", "", "", nullptr, "", "", "", "RIGHT", "<P ALIGN=\"RIGHT\">x", ""},
        {"right in lower case", "x", "", "", nullptr, "", "", "", "right", "<P ALIGN=\"RIGHT\">x", ""},
        {"other alignment: nothing", "x", "", "", nullptr, "", "", "", "LEFT", "x", ""},
        {"no positions, a colour", "Le chat", "", "", nullptr, "336699", "", "", "",
         "<FONT COLOR=\"#336699\">Le chat</FONT>", ""},
        {"alignment before the colour", "x", "", "", nullptr, "00FF00", "", "", "CENTER",
         "<P ALIGN=\"CENTER\"><FONT COLOR=\"#00FF00\">x</FONT>", ""},
        {"two links, the second selected", "un deux trois", "9,0,2,3,4", "g", nullptr, "", "-1,1", "0000FF", "",
         "<U><A HREF=\"asfunction:g,0\">un</A></U> <FONT COLOR=\"#0000FF\">deux</FONT> trois", "9"},
        {"selection shorter than the links: the rest unselected", "un deux trois", "9,0,2,3,4", "g", nullptr, "", "0",
         "0000FF", "", "<FONT COLOR=\"#0000FF\">un</FONT> <U><A HREF=\"asfunction:g,1\">deux</A></U> trois", "9"},
        {"even field count: the last field has no effect", "abc", "5,1,1,2", "h", "0", "", "", "", "",
         "a<A HREF=\"asfunction:h,0\">b</A>c", "5"},
        {"two fields: no link, the whole text", "abc", "5,1", "h", nullptr, "", "", "", "", "abc", "5"},
        {"start past the end: an empty link", "abc", "1,10,2", "h", "0", "", "", "", "",
         "abc<A HREF=\"asfunction:h,0\"></A>", "1"},
        {"length past the end: cut", "abc", "1,1,99", "h", "0", "", "", "", "", "a<A HREF=\"asfunction:h,0\">bc</A>", "1"},
        {"negative start: from 0", "abc", "1,-2,3", "h", "0", "", "", "", "",
         "<A HREF=\"asfunction:h,0\">abc</A>bc", "1"},
        {"negative length: empty link", "abc", "1,1,-5", "h", "0", "", "", "", "",
         "a<A HREF=\"asfunction:h,0\"></A>abc", "1"},
        {"overlapping links", "abcdef", "1,0,4,2,2", "h", "0", "", "", "", "",
         "<A HREF=\"asfunction:h,0\">abcd</A><A HREF=\"asfunction:h,1\">cd</A>ef", "1"},
        {"positions not numbers: 0", "abc", "x,y,z", "h", "0", "", "", "", "", "<A HREF=\"asfunction:h,0\"></A>abc", "x"},
        {"far positions", "abc", "1,2147483647,2147483647,-2147483648,5", "h", "0", "", "", "", "",
         "abc<A HREF=\"asfunction:h,0\"></A><A HREF=\"asfunction:h,1\">abc</A>abc", "1"},
        {"positions beyond int", "abc", "1,99999999999,1", "h", "0", "", "", "", "",
         "abc<A HREF=\"asfunction:h,0\"></A>", "1"},
        {"text not escaped", "<b>&x</b>", "2,3,2", "h", "0", "", "", "", "", "<b><A HREF=\"asfunction:h,0\">&x</A></b>", "2"},
        {"atoi stops at the first other character", "abcdef", "3,1x,2.9", "h", "0", "", "", "", "",
         "a<A HREF=\"asfunction:h,0\">bc</A>def", "3"},
    };
    // SCOPED_TRACE adds the case name to any failure. Each case starts from a new builder, so no
    // field carries over between cases.
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFlashMarkup m;
        m.SetText(c.text);
        m.SetPositions(c.positions);
        m.SetFunction(c.function);
        if (c.underline) m.SetUnderlineLinks(c.underline);
        m.SetColor(c.color);
        m.SetSelected(c.selected);
        m.SetSelectedColor(c.selectedColor);
        m.SetAlignment(c.alignment);
        // Compute must run after the setters; the result and ID are read only afterwards.
        m.Compute();
        EXPECT_EQ(m.GetResult().str(), c.result);
        EXPECT_EQ(m.GetResultId().str(), c.id);
    }
}

// The page's commands: each setter keeps its argument, "markup.compute" sets
// its three variables in order; fields persist between computations.
TEST(FlashMarkup, PageCommandsSetTheVariablesInOrder)
{
    struct Step {
        const char* command;
        const char* args;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* sets;  // SetVariable calls after the steps
    };
    // Command names match in any case, as "MARKUP.SETTEXT" and "markup.setpos" show. Each compute
    // sets the text variable, then the ID variable, then its own argument to 1. Unset variable
    // names give empty names, and unknown commands set nothing.
    const std::vector<Case> cases = {
        {"the sentence of the movie",
         {{"markup.setText", "Le chat dort"}, {"markup.setPos", "7,3,4"}, {"markup.setFunction", "onWord"},
          {"markup.setVariableText", "_root.html"}, {"markup.setVariableId", "_root.id"}, {"markup.compute", "_root.done"}},
         "_root.html=Le <U><A HREF=\"asfunction:onWord,0\">chat</A></U> dort;_root.id=7;_root.done=1;"},
        {"fields kept: a second compute changes only the selection",
         {{"MARKUP.SETTEXT", "ab"}, {"markup.setpos", "1,0,1"}, {"markup.setFunction", "f"},
          {"markup.setVariableText", "t"}, {"markup.setVariableId", "i"}, {"markup.compute", "c"},
          {"markup.setSelected", "0"}, {"markup.setSelectedColor", "123456"}, {"markup.compute", "c2"}},
         "t=<U><A HREF=\"asfunction:f,0\">a</A></U>b;i=1;c=1;t=<FONT COLOR=\"#123456\">a</FONT>b;i=1;c2=1;"},
        {"underline flag, colour and alignment by command",
         {{"markup.setText", "ab"}, {"markup.setPos", "1,0,1"}, {"markup.setFunction", "f"},
          {"markup.setUnderlineLinks", "01"}, {"markup.setColor", "FFFFFF"}, {"markup.setAlignment", "Center"},
          {"markup.setVariableText", "t"}, {"markup.setVariableId", "i"}, {"markup.compute", ""}},
         "t=<P ALIGN=\"CENTER\"><FONT COLOR=\"#FFFFFF\"><A HREF=\"asfunction:f,0\">a</A>b</FONT>;i=1;=1;"},
        {"no variables named: empty names are set", {{"markup.setText", "x"}, {"markup.compute", "d"}}, "=x;=;d=1;"},
        {"unknown markup command: nothing", {{"markup.frobnicate", "x"}, {"markup.", ""}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own site and control, so markup fields from one case cannot reach the
        // next.
        CTestSite site;
        CPRXOCXCtrl control;
        control.Init(u"page.swf", false);
        control.CreateControlWindow(site, RECT{0, 0, 400, 300});
        ASSERT_NE(site.movie, nullptr);
        // Calls made while the control was being created are skipped, so only those caused by the
        // steps are compared.
        const size_t first = site.movie->calls.size();
        for (const Step& s : c.steps) site.movie->Send(s.command, s.args);
        EXPECT_EQ(site.movie->SetsFrom(first), c.sets);
    }
}
