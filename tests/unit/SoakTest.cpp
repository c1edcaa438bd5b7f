#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "About.h"
#include "Intervals.h"
#include "SimFixture.h"

// A day of use on the virtual clock, with a seeded random user: reminders
// dismissed after random delays, Reset, the Intervals dialog confirmed or
// cancelled, the About box, and the computer put to sleep now and then.
// After every tick the program's counts, bars, timers and stored values
// must agree with a reference of the rules kept here: a state machine of
// its own, which also says at which tick each reminder must open.

namespace {

constexpr std::int64_t Second = 1000;
constexpr std::int64_t Hour = 3600 * Second;

// The reminder rules as the program's description states them, as a state
// machine of its own: two one-second timers, the two counts and bars, the
// pause, and a sleep of more than 480 s between rest-break ticks counting
// as a rest break taken.
struct Reference {
    struct Timer {
        bool Running = false;
        std::int64_t Due = 0;
        void Start(std::int64_t Now) {
            Running = true;
            Due = Now + Second;
        }
    };

    std::int32_t MPInterval = 0, RBInterval = 0;
    std::int32_t MPCount = 0, RBCount = 0, Pause = 0;
    int MPBar = 0, RBBar = 0;
    Timer MP, RB;
    std::int64_t RBLast = 0;  // the previous rest-break tick, or RB's start
    std::string Expected;     // the reminder the current tick must open
    std::uint32_t StoredMP = 0, StoredRB = 0;
    std::map<std::string, int> Taken;  // how often each rule applied

    void Restart() {
        MPCount = RBCount = 0;
        MPBar = RBBar = 0;
    }

    void Started(std::int64_t Now) {
        Restart();
        MP.Start(Now);
        RB.Start(Now);
        RBLast = Now;
    }

    void MPTick() {
        MP.Due += Second;
        if (MPCount < MPInterval) {
            ++MPCount;
            MPBar = static_cast<int>(std::int64_t{MPCount} * 100 / MPInterval);
            return;
        }
        MPCount = 0;
        MPBar = 0;
        MP.Running = false;
        Expected = "Micro-pause";
    }

    void RBTick(std::int64_t Now) {
        RB.Due += Second;
        std::int64_t gap = Now - RBLast;
        RBLast = Now;
        bool slept = gap > 480 * Second;
        if (gap == 480 * Second) ++Taken["gap of exactly 480 s"];
        if (!MP.Running) {  // the micro-pause box is open
            if (slept) ++Taken["sleep during a micro-pause"];
            Pause += slept ? static_cast<std::int32_t>(gap / Second) : 1;
            ++RBCount;
            return;
        }
        if (slept || Pause > 480) {
            ++Taken[slept ? "sleep as a rest break" : "long micro-pause"];
            Pause = 0;
            Restart();
            return;
        }
        if (Pause == 480) ++Taken["micro-pause of exactly 480"];
        Pause = 0;
        if (RBCount < RBInterval) {
            ++RBCount;
            RBBar = static_cast<int>(std::int64_t{RBCount} * 100 / RBInterval);
            return;
        }
        RBBar = 100;
        MP.Running = RB.Running = false;
        Expected = "Rest break";
        ++Taken["rest break"];
    }

    void Closed(const std::string& Text, std::int64_t Now) {
        if (Text == "Micro-pause") {
            MP.Start(Now);
        } else {
            Restart();
            MP.Start(Now);
            RB.Start(Now);
            RBLast = Now;
        }
    }

    void Slept(std::int64_t Ms) {
        for (Timer* t : {&MP, &RB})
            if (t->Running) t->Due += Ms;
    }

    void Confirmed(int MPMinutes, int RBMinutes) {
        MPInterval = MPMinutes * 60;
        RBInterval = RBMinutes * 60;
        Restart();
        StoredMP = static_cast<std::uint32_t>(MPInterval);
        StoredRB = static_cast<std::uint32_t>(RBInterval);
    }
};

const int MPChoices[] = {3, 4, 5, 6};
const int RBChoices[] = {30, 40, 50, 60};

}  // namespace

class SoakTest : public SimTest, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    std::mt19937 rng;
    Reference ref;
    std::size_t seenClosed = 0;  // boxes whose dismissal the reference has taken
    std::uint64_t step = 0;
    std::deque<std::string> recent;  // the user's last doings, for a failure
    std::string lastTick;

    std::int64_t Uniform(std::int64_t Lo, std::int64_t Hi) { return std::uniform_int_distribution<std::int64_t>(Lo, Hi)(rng); }
    bool Chance(int Percent) { return Uniform(1, 100) <= Percent; }

    // Every tick and doing is a step; the doings are kept for a failure.
    void Note(const std::string& What, bool Tick = false) {
        ++step;
        std::ostringstream s;
        s << "step " << step << " at " << sim.Now() << " ms: " << What;
        if (Tick) {
            lastTick = s.str();
            return;
        }
        Remember(s.str());
    }

    void Remember(const std::string& What) {
        recent.push_back(What);
        if (recent.size() > 10) recent.pop_front();
    }

    [[noreturn]] void Fail(const std::string& What) {
        std::ostringstream s;
        s << "seed " << GetParam() << ", step " << step << " at " << sim.Now() << " ms: " << What
          << "\nthe last doings before it:";
        for (const auto& r : recent) s << "\n  " << r;
        s << "\nthe last tick: " << lastTick;
        throw sim::SimAbort{s.str()};
    }

    void Expect(bool Cond, const std::string& What) {
        if (!Cond) Fail(What);
    }

    template <class A, class B>
    void ExpectEq(const A& Actual, const B& Wanted, const char* What) {
        if (!(Actual == Wanted)) {
            std::ostringstream s;
            s << What << " is " << Actual << ", the rules say " << Wanted;
            Fail(s.str());
        }
    }

    // The reference takes every dismissal that has happened, in order.
    void Sync() {
        const auto& boxes = sim.Boxes();
        while (seenClosed < boxes.size() && boxes[seenClosed].ClosedAt >= 0) {
            Remember("dismissed at " + std::to_string(boxes[seenClosed].ClosedAt) + " ms");
            ref.Closed(boxes[seenClosed].Text, boxes[seenClosed].ClosedAt);
            ++seenClosed;
        }
    }

    int OpenBoxes() const {
        int n = 0;
        for (const auto& b : sim.Boxes()) n += b.ClosedAt < 0;
        return n;
    }

    void CheckState() {
        int mpBar = sim.ShownOf(Main->MPProgressBar).Position;
        int rbBar = sim.ShownOf(Main->RBProgressBar).Position;
        Expect(mpBar >= 0 && mpBar <= 100, "micro-pause bar out of 0..100");
        Expect(rbBar >= 0 && rbBar <= 100, "rest-break bar out of 0..100");
        Expect(Main->MPCount <= Main->MPInterval, "MPCount above MPInterval");
        ExpectEq(Main->MPCount, ref.MPCount, "MPCount");
        ExpectEq(Main->RBCount, ref.RBCount, "RBCount");
        ExpectEq(PauseSeconds, ref.Pause, "PauseSeconds");
        ExpectEq(mpBar, ref.MPBar, "the micro-pause bar");
        ExpectEq(rbBar, ref.RBBar, "the rest-break bar");
        // The micro-pause bar always shows its count; the rest-break bar
        // does whenever no reminder is open and no pause waits to settle.
        ExpectEq(mpBar, static_cast<int>(std::int64_t{Main->MPCount} * 100 / Main->MPInterval), "the micro-pause bar against its count");
        if (ref.MP.Running && ref.RB.Running && ref.Pause == 0)
            ExpectEq(rbBar, static_cast<int>(std::int64_t{Main->RBCount} * 100 / Main->RBInterval),
                     "the rest-break bar against its count");
        ExpectEq(bool(Main->MPTimer->Enabled), ref.MP.Running, "MPTimer enabled");
        ExpectEq(bool(Main->RBTimer->Enabled), ref.RB.Running, "RBTimer enabled");
        ExpectEq(Main->MPInterval, ref.MPInterval, "MPInterval");
        ExpectEq(Main->RBInterval, ref.RBInterval, "RBInterval");
        Expect(Stored("MPInterval") == sim::RegValue::Dw(ref.StoredMP), "stored MPInterval is not the last confirmed choice");
        Expect(Stored("RBInterval") == sim::RegValue::Dw(ref.StoredRB), "stored RBInterval is not the last confirmed choice");
    }

    void BeforeTick(TTimer& Timer) {
        Sync();
        bool mp = &Timer == Main->MPTimer;
        Note(mp ? "micro-pause tick" : "rest-break tick", true);
        Reference::Timer& t = mp ? ref.MP : ref.RB;
        Reference::Timer& other = mp ? ref.RB : ref.MP;
        Expect(t.Running, "a tick of a timer the rules have stopped");
        ExpectEq(sim.Now(), t.Due, "the tick's time");
        Expect(!other.Running || other.Due >= sim.Now(), "the other timer's tick was overtaken");
        if (mp) ref.MPTick();
        else ref.RBTick(sim.Now());
    }

    void AfterTick(TTimer&) {
        Sync();
        Expect(ref.Expected.empty(), "no '" + ref.Expected + "' reminder where the rules have one");
        CheckState();
    }

    sim::BoxReply BoxShown(const sim::BoxRecord& Box) {
        Sync();
        Note("box '" + Box.Text + "'");
        ExpectEq(Box.Text, ref.Expected.empty() ? std::string("(none)") : ref.Expected, "the reminder");
        ref.Expected.clear();
        Expect(OpenBoxes() == 1, "a box opened while another was open");
        CheckState();
        // Mostly soon, sometimes anywhere up to 15 minutes, now and then
        // right around the 480 ticks that make a micro-pause a rest break.
        std::int64_t delay = Chance(80)   ? Uniform(0, 30 * Second)
                             : Chance(50) ? Uniform(479 * Second, 481 * Second)
                                          : Uniform(0, 900 * Second);
        // And now and then the computer goes to sleep with the box open,
        // and the user dismisses it some time after waking.
        if (Chance(8)) {
            auto dismissed = std::make_shared<bool>(false);
            std::int64_t ms = Chance(50) ? Uniform(479, 480) * Second : Uniform(1 * Second, 1 * Hour);
            sim.After(Uniform(0, 30 * Second), [this, ms, dismissed] {
                Sleep(ms);
                sim.After(Uniform(0, 60 * Second), [dismissed] { *dismissed = true; });
            });
            return sim::BoxReply{.When = [dismissed] { return *dismissed; }};
        }
        return sim::BoxReply{.AfterMs = delay};
    }

    void Sleep(std::int64_t Ms) {
        Note("sleep " + std::to_string(Ms) + " ms");
        sim.Sleep(Ms);
        ref.Slept(Ms);
    }

    // The user tries again a moment later where a box was in the way.
    void Retry(std::function<bool()> Act) {
        if (!Act()) sim.After(Uniform(1, 5) * Second, [this, Act] { Retry(Act); });
    }

    void ModalShown(TForm& Form) {
        Note(std::string("dialog ") + Form.Name);
        if (auto* about = dynamic_cast<TAboutBox*>(&Form)) {
            sim.After(Uniform(0, 60 * Second), [this, about] { Retry([this, about] { return sim.Click(about->OKButton); }); });
            return;
        }
        auto* dlg = dynamic_cast<TIntervalsDlg*>(&Form);
        Expect(dlg != nullptr, "an unexpected modal form");
        ExpectEq(MPChoices[sim.ShownOf(dlg->RadioGroupMP).ItemIndex] * 60, ref.MPInterval, "the dialog's micro-pause choice");
        ExpectEq(RBChoices[sim.ShownOf(dlg->RadioGroupRB).ItemIndex] * 60, ref.RBInterval, "the dialog's rest-break choice");
        int mpIndex = static_cast<int>(Uniform(0, 3));
        int rbIndex = static_cast<int>(Uniform(0, 3));
        bool ok = Chance(60);
        sim.After(Uniform(1, 120) * Second, [this, dlg, mpIndex, rbIndex, ok] {
            Retry([this, dlg, mpIndex, rbIndex, ok] {
                // All in one go, as the user sees the dialog enabled.
                if (!sim.IsEnabled(dlg)) return false;
                Expect(sim.Select(dlg->RadioGroupMP, mpIndex) && sim.Select(dlg->RadioGroupRB, rbIndex), "selecting failed");
                Note(ok ? "OK" : "Cancel");
                Expect(sim.Click(ok ? dlg->OKBtn : dlg->CancelBtn), "the dialog's button did nothing");
                if (ok) ref.Confirmed(MPChoices[mpIndex], RBChoices[rbIndex]);
                CheckState();
                return true;
            });
        });
    }

    // The user's next doing, some minutes on; the one after is planned
    // first, so that it may come while a dialog or a box is open.
    void Plan() {
        sim.After(Uniform(1, 20 * 60) * Second, [this] {
            Plan();
            Sync();
            int what = static_cast<int>(Uniform(1, 100));
            if (what <= 10) {
                Note("Reset");
                if (sim.Click(Main->Reset)) ref.Restart();
                CheckState();
            } else if (what <= 25) {
                Note("Settings > Intervals");
                sim.Choose(Main->SettingsIntervals);
            } else if (what <= 35) {
                Note("Help > About");
                sim.Choose(Main->HelpAbout);
            } else if (what <= 50) {
                // A sleep of a few minutes, of hours, or right at the edge
                // where the gap between two rest-break ticks is 480 or 481 s.
                std::int64_t ms = Chance(50)   ? Uniform(479, 480) * Second
                                  : Chance(50) ? Uniform(1 * Second, 600 * Second)
                                               : Uniform(10 * 60 * Second, 3 * Hour);
                Sleep(ms);
            }
        });
    }
};

TEST_P(SoakTest, ADayOfRandomUseKeepsEveryReminderToTheRules) {
    rng.seed(GetParam());
    int mp = MPChoices[Uniform(0, 3)], rb = RBChoices[Uniform(0, 3)];
    Seed(static_cast<std::uint32_t>(mp * 60), static_cast<std::uint32_t>(rb * 60));
    ref.MPInterval = mp * 60;
    ref.RBInterval = rb * 60;
    ref.StoredMP = static_cast<std::uint32_t>(ref.MPInterval);
    ref.StoredRB = static_cast<std::uint32_t>(ref.RBInterval);

    sim.OnMessageBox([this](const sim::BoxRecord& b) { return BoxShown(b); });
    sim.OnModalForm([this](TForm& f) { ModalShown(f); });
    sim.OnTick([this](TTimer& t) { BeforeTick(t); }, [this](TTimer& t) { AfterTick(t); });
    Start();
    ref.Started(sim.Now());
    sim.RestoreApp();
    Plan();

    try {
        sim.RunFor(24 * Hour);
    } catch (const sim::SimAbort& a) {
        FAIL() << a.Why;
    }
    // The day went through every rule, the edges included.
    std::cout << "seed " << GetParam() << ": " << sim.Boxes().size() << " boxes, " << sim.Modals().size()
              << " dialogs;";
    for (const auto& [rule, n] : ref.Taken) std::cout << " " << rule << " " << n << ",";
    std::cout << "\n";
    for (const char* rule : {"rest break", "long micro-pause", "sleep as a rest break", "sleep during a micro-pause",
                             "micro-pause of exactly 480", "gap of exactly 480 s"})
        EXPECT_GT(ref.Taken[rule], 0) << rule;
    EXPECT_GT(sim.Modals().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Seeded, SoakTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 20261218u, 4242u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });
