// Reading the cross-promotion data file into its records: what is read, what is left empty, and the
// shapes that are refused with the value at fault named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/sdk/AppsData.h"

namespace {

using VantrelSDK::CrossPromotion::Models::AppsData;
using VantrelSDK::CrossPromotion::Models::AppsDataResult;

TEST(AppsDataRead, ReadsTheThreeKeysInOrderAndLeavesMissingOnesEmpty) {
    const nlohmann::json doc = nlohmann::json::parse(R"({
        "version": 3,
        "apps": [
            {"packageId": "com.vantrel.alpha", "imageUrl": "http://h/a.png", "destinationUrl": "https://h/a",
             "rating": 4.5},
            {"packageId": "com.vantrel.beta", "imageUrl": null},
            {}
        ]})");
    const AppsDataResult r = AppsData::Read(doc);
    ASSERT_TRUE(r.Ok()) << r.error;
    ASSERT_EQ(r.data->apps.size(), 3u);
    EXPECT_EQ(r.data->apps[0]->packageId, "com.vantrel.alpha");
    EXPECT_EQ(r.data->apps[0]->imageUrl, "http://h/a.png");
    EXPECT_EQ(r.data->apps[0]->destinationUrl, "https://h/a");
    EXPECT_EQ(r.data->apps[1]->packageId, "com.vantrel.beta");
    EXPECT_EQ(r.data->apps[1]->imageUrl, "") << "null reads as no value";
    EXPECT_EQ(r.data->apps[2]->destinationUrl, "");
    EXPECT_EQ(r.data->apps[0]->Image(), nullptr) << "no picture until one arrives";
    EXPECT_TRUE(AppsData::Read(nlohmann::json::parse(R"({"apps": []})")).Ok());
}

TEST(AppsDataRead, ALongerListGivesItsFirstTwentyApps) {
    std::string text = R"({"apps": [)";
    for (int i = 0; i < 21; ++i)
        text += std::string(i ? "," : "") + R"({"packageId": "app)" + std::to_string(i) + R"("})";
    const AppsDataResult r = AppsData::Read(nlohmann::json::parse(text + "]}"));
    ASSERT_TRUE(r.Ok()) << r.error;
    ASSERT_EQ(r.data->apps.size(), 20u);
    EXPECT_EQ(r.data->apps.back()->packageId, "app19");
    EXPECT_EQ(r.leftOut, 1u);
}

TEST(AppsDataRead, RefusesEveryOtherShapeNamingTheValue) {
    struct Case {
        std::string text;
        bool noRecord;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"null", true, "the file holds a JSON null, not an object"},
        {R"([{"packageId": "a"}])", true, "the file holds a JSON array, not an object"},
        {R"("apps")", true, "the file holds a JSON string, not an object"},
        {R"({"Apps": []})", false, "the file has no \"apps\" list"},
        {R"({"apps": {"packageId": "a"}})", false, "\"apps\" is a JSON object, not a list"},
        {R"({"apps": null})", false, "\"apps\" is a JSON null, not a list"},
        {R"({"apps": [{}, "com.vantrel.beta"]})", false, "apps[1] is a JSON string, not an object"},
        {R"({"apps": [{"packageId": 7}]})", false, "apps[0].packageId is a JSON number, not a string"},
        {R"({"apps": [{}, {}, {"imageUrl": ["http://h/a.png"]}]})", false,
         "apps[2].imageUrl is a JSON array, not a string"},
        {R"({"apps": [{"destinationUrl": true}]})", false,
         "apps[0].destinationUrl is a JSON boolean, not a string"},
    };
    for (const Case& c : cases) {
        const AppsDataResult r = AppsData::Read(nlohmann::json::parse(c.text));
        EXPECT_FALSE(r.Ok()) << c.text;
        EXPECT_EQ(r.noRecord, c.noRecord) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

}  // namespace
