// Execution order: a declared order sorts Start, Update and LateUpdate (lower first); ties keep the
// order in which the components were created.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

class ExecutionOrderTest : public EngineTest {
protected:
    /// The calls of one kind ("Start", "Update", ...) in the journal, as tags.
    Lines Calls(const std::string& what) const {
        // Reads the journal without emptying it, so one frame can be queried for several kinds in
        // a row.
        Lines out;
        // The dot keeps "Update" from matching "LateUpdate": "X.LateUpdate" does not end in
        // ".Update".
        const std::string suffix = "." + what;
        for (const std::string& l : journal.lines)
            if (l.size() > suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(l.substr(0, l.size() - suffix.size()));
        return out;
    }
};

TEST_F(ExecutionOrderTest, LowerOrderRunsFirstAndTiesKeepCreationOrder) {
    MakeProbe<OrderedProbe<10>>("X");
    MakeProbe("Y");
    MakeProbe<OrderedProbe<-5>>("Z");
    MakeProbe("W");
    // Awake runs inside MakeProbe, so it follows creation whatever the declared order.
    EXPECT_EQ(Calls("Awake"), (Lines{"X", "Y", "Z", "W"})) << "waking is not sorted";
    journal.Take();

    world.Step();
    // Orders are X 10, Z -5, and 0 for the plain Y and W. Z leads, Y and W tie and keep their
    // creation order, X comes last.
    const Lines want{"Z", "Y", "W", "X"};
    EXPECT_EQ(Calls("Start"), want);
    EXPECT_EQ(Calls("Update"), want);
    EXPECT_EQ(Calls("LateUpdate"), want);
    journal.Take();

    // Added later: sorted in among the others, not appended.
    MakeProbe<OrderedProbe<-10>>("V");
    MakeProbe("U");
    journal.Take();
    world.Step();
    // The older four have started already, so just the new pair does. In the updates below, U ties
    // with Y and W at 0 and, being newest, lands after them but before X.
    EXPECT_EQ(Calls("Start"), (Lines{"V", "U"}));
    EXPECT_EQ(Calls("Update"), (Lines{"V", "Z", "Y", "W", "U", "X"}));
    EXPECT_EQ(Calls("LateUpdate"), (Lines{"V", "Z", "Y", "W", "U", "X"}));
}

TEST_F(ExecutionOrderTest, SortsComponentsLoadedFromSceneData) {
    // The registered name is what "type" in the scene data refers to, and Field lets the data set
    // the tag.
    engine::RegisterComponent<OrderedProbe<-1>>(world.types, "EarlyProbe").Field("tag", &Probe::tag);
    engine::RegisterComponent<OrderedProbe<1>>(world.types, "LateProbe").Field("tag", &Probe::tag);
    nlohmann::json scene = {
        {"kind", "scene"},
        {"objects",
         {{{"name", "One"},
           {"components", {{{"type", "LateProbe"}, {"tag", "late"}}, {{"type", "Probe"}, {"tag", "plain"}}}}},
          {{"name", "Two"}, {"components", {{{"type", "EarlyProbe"}, {"tag", "early"}}}}}}}};
    LoadScene(scene);
    journal.Take();
    world.Step();
    // The data lists late (1), plain, early (-1), so creation order would give the reverse. Plain
    // landing strictly between the two shows that its order is 0.
    EXPECT_EQ(Calls("Start"), (Lines{"early", "plain", "late"}));
    EXPECT_EQ(Calls("Update"), (Lines{"early", "plain", "late"}));
}

TEST_F(ExecutionOrderTest, DestroyingAComponentDuringUpdatesSkipsOnlyIt) {
    Probe* a = MakeProbe("A");
    Probe* b = MakeProbe("B");
    MakeProbe("C");
    world.Step();
    journal.Take();
    // B is destroyed before its own turn in the same pass. The pass must drop it and still reach
    // C. The hook holds a plain pointer to b, so it may run for one frame only.
    a->on["Update"] = [b](Probe& self) { self.world().DestroyImmediate(b); };
    world.Step();
    EXPECT_EQ(Calls("Update"), (Lines{"A", "C"}));
    EXPECT_EQ(Calls("LateUpdate"), (Lines{"A", "C"}));
    EXPECT_EQ(journal.Count("B.OnDestroy"), 1);
}

}  // namespace
}  // namespace enginetest
