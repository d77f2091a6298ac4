// The decorating table's three category buttons stand at three heights in the layout; what the player
// sees of them (their pictures' opaque pixels, where the scene puts them) is one level row.
#include "DecorFixture.h"

#include "Screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using decor_test::DecorTable;

namespace {

// The rectangle of a picture's opaque pixels in its node's content space (y up), or an empty one.
Rect opaqueBox(const std::string& file) {
    std::vector<uint8_t> bytes;
    Image img;
    if (!FileUtils::getInstance().getDataFromFile(FileUtils::getInstance().fullPathForFilename(file), bytes) ||
        !decodeImage(bytes.data(), bytes.size(), img))
        return Rect();
    int top = img.height, bottom = -1, left = img.width, right = -1;
    for (int row = 0; row < img.height; ++row)
        for (int col = 0; col < img.width; ++col)
            if (img.rgba[(size_t(row) * img.width + col) * 4 + 3] > 128) {
                top = std::min(top, row);
                bottom = std::max(bottom, row);
                left = std::min(left, col);
                right = std::max(right, col);
            }
    if (bottom < 0) return Rect();
    return Rect(float(left), float(img.height - 1 - bottom), float(right - left + 1), float(bottom - top + 1));
}

} // namespace

TEST_F(DecorTable, TheCategoryButtonsShowLevel) {
    for (int cake : {1, 2, 3}) {
        SCOPED_TRACE(cake);
        open(cake);
        std::vector<Rect> seen;
        for (const MenuItemImage* button : {deco->creamButton(), deco->patternButton(), deco->decorButton()}) {
            auto* picture = dynamic_cast<Sprite*>(button->getNormalImage());
            ASSERT_NE(picture, nullptr);
            const Rect local = opaqueBox(picture->getFileName());
            ASSERT_GT(local.size.height, 0.f);
            seen.push_back(harness::onScreen(picture, local));
        }
        for (size_t i = 1; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(seen[i].getMinY(), seen[0].getMinY(), 1.5f);
            EXPECT_NEAR(seen[i].getMaxY(), seen[0].getMaxY(), 1.5f);
        }
        // and still side by side, left to right
        EXPECT_LT(seen[0].getMaxX(), seen[1].getMinX());
        EXPECT_LT(seen[1].getMaxX(), seen[2].getMinX());
    }
}
