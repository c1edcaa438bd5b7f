#ifndef TESTS_SIMFIXTURE_H
#define TESTS_SIMFIXTURE_H

#include <gtest/gtest.h>

#include "SimBackend.h"
#include "VelkMain.h"
#include "WinMain.h"

// Each test starts from a new process's state: a fresh application object,
// no main window, an empty registry and the clock at 0.
class SimTest : public ::testing::Test {
public:
    static constexpr const char* Key = "Software\\Brackle\\VelkTime";
    static constexpr std::int64_t Second = 1000;

protected:

    sim::SimBackend& sim = sim::Sim();

    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }

    void Fresh() {
        delete Application;
        Application = new TApplication;
        Main = nullptr;
        PauseSeconds = 0;
        sim.Reset();
    }

    void Seed(std::uint32_t MP, std::uint32_t RB) {
        sim.Registry().Set(Key, "MPInterval", sim::RegValue::Dw(MP));
        sim.Registry().Set(Key, "RBInterval", sim::RegValue::Dw(RB));
    }

    std::optional<sim::RegValue> Stored(const char* Name) { return sim.Registry().Get(Key, Name); }

    // Start-up as WinMain does it, without entering the top-level loop, so
    // that the test can run the clock itself.
    void Start() {
        Application->Initialize();
        Application->Title = "VelkTime";
        Application->CreateForm(&Main);
        Application->ShowMainForm();
    }

    // Ticks of virtual time; the timers' first tick is one second after start.
    void Ticks(int N) { sim.RunFor(N * Second); }

    int RunWinMain() { return WinMain(nullptr, nullptr, const_cast<char*>(""), 1); }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : sim.Boxes()) texts.push_back(b.Text);
        return texts;
    }
};

#endif
