// The shipped-font source, which every platform build has (which source is the default is the
// platform's createDefaultFontSource(); the slot labels use lives with the labels).
#include "engine/nodes/FontSource.h"

#include "engine/base/FileUtils.h"

namespace engine {
namespace {

class ShippedFontSource : public FontSource {
public:
    explicit ShippedFontSource(std::string file) : _file(std::move(file)) {}
    std::string fontFileFor(const std::string&) override { return FileUtils::getInstance().fullPathForFilename(_file); }

private:
    std::string _file;
};

} // namespace

std::unique_ptr<FontSource> createShippedFontSource(const std::string& file) {
    return std::make_unique<ShippedFontSource>(file);
}

} // namespace engine
