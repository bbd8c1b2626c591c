// Reading the cross-promotion data file into its records: what is read, what is left empty, and the
// shapes that are refused with the value at fault named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/sdk/AppsData.h"

namespace {

using VantrelSDK::CrossPromotion::Models::AppsData;

// The "version" and "rating" entries are there to show that unknown keys do not make the read
// fail. The three apps cover a full record, one with a null and an absent key, and an empty one.
TEST(AppsDataRead, ReadsTheThreeKeysInOrderAndLeavesMissingOnesEmpty) {
    const nlohmann::json doc = nlohmann::json::parse(R"({
        "version": 3,
        "apps": [
            {"packageId": "com.vantrel.alpha", "imageUrl": "http://h/a.png", "destinationUrl": "https://h/a",
             "rating": 4.5},
            {"packageId": "com.vantrel.beta", "imageUrl": null},
            {}
        ]})");
    const engine::Result<AppsData> r = AppsData::Read(doc);
    ASSERT_TRUE(r.Ok()) << r.Error();
    const AppsData& data = r.Value();
    ASSERT_EQ(data.apps.size(), 3u);
    EXPECT_EQ(data.apps[0]->packageId, "com.vantrel.alpha");
    EXPECT_EQ(data.apps[0]->imageUrl, "http://h/a.png");
    EXPECT_EQ(data.apps[0]->destinationUrl, "https://h/a");
    EXPECT_EQ(data.apps[1]->packageId, "com.vantrel.beta");
    EXPECT_EQ(data.apps[1]->imageUrl, "") << "null reads as no value";
    EXPECT_EQ(data.apps[2]->destinationUrl, "");
    EXPECT_EQ(data.apps[0]->Image(), nullptr) << "no picture until one arrives";
    // An empty list is a valid file, unlike a file with no "apps" key at all.
    EXPECT_TRUE(AppsData::Read(nlohmann::json::parse(R"({"apps": []})")).Ok());
}

TEST(AppsDataRead, ALongerListGivesItsFirstTwentyApps) {
    // Builds 21 entries, app0 to app20, with a comma before each but the first. The first twenty
    // are kept, so the last is app19 and leftOut counts the one dropped.
    std::string text = R"({"apps": [)";
    for (int i = 0; i < 21; ++i)
        text += std::string(i ? "," : "") + R"({"packageId": "app)" + std::to_string(i) + R"("})";
    const engine::Result<AppsData> r = AppsData::Read(nlohmann::json::parse(text + "]}"));
    ASSERT_TRUE(r.Ok()) << r.Error();
    ASSERT_EQ(r.Value().apps.size(), 20u);
    EXPECT_EQ(r.Value().apps.back()->packageId, "app19");
    EXPECT_EQ(r.Value().leftOut, 1u);
}

TEST(AppsDataRead, RefusesEveryOtherShapeNamingTheValue) {
    // A JSON text together with the complete message expected for it.
    struct Case {
        std::string text;
        std::string error;
    };
    // The messages carry the path to the bad value, so several cases put valid empty apps in front
    // of it to check the index: the third app's imageUrl must be reported as apps[2]. The "Apps"
    // case shows that key names are matched with their case.
    const std::vector<Case> cases = {
        {"null", "the file holds a JSON null, not an object"},
        {R"([{"packageId": "a"}])", "the file holds a JSON array, not an object"},
        {R"("apps")", "the file holds a JSON string, not an object"},
        {R"({"Apps": []})", "the file has no \"apps\" list"},
        {R"({"apps": {"packageId": "a"}})", "\"apps\" is a JSON object, not a list"},
        {R"({"apps": null})", "\"apps\" is a JSON null, not a list"},
        {R"({"apps": [{}, "com.vantrel.beta"]})", "apps[1] is a JSON string, not an object"},
        {R"({"apps": [{"packageId": 7}]})", "apps[0].packageId is a JSON number, not a string"},
        {R"({"apps": [{}, {}, {"imageUrl": ["http://h/a.png"]}]})",
         "apps[2].imageUrl is a JSON array, not a string"},
        {R"({"apps": [{"destinationUrl": true}]})", "apps[0].destinationUrl is a JSON boolean, not a string"},
    };
    for (const Case& c : cases) {
        const engine::Result<AppsData> r = AppsData::Read(nlohmann::json::parse(c.text));
        EXPECT_FALSE(r.Ok()) << c.text;
        // Compared as a whole, so changing the wording of a message in the reader means changing
        // it here as well.
        EXPECT_EQ(r.Error(), c.error) << c.text;
    }
}

}  // namespace
