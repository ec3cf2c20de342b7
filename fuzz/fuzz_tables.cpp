// Table texts: every table's reader takes any bytes, loading the rows it can and reporting
// the rest.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "data/TableManager.h"

namespace {

template <class... Readers>
void ReadWithEach(std::string_view text) {
    (Readers().TextFileRead(text), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceDiagnostics();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadWithEach<TblLanguageReader, TblCharacterReader, TblBackGroundReader, TblBallReader,
                 TblEffectReader, TblCommonReader, TblLevelDesignReader, TblBallColorReader,
                 TblCoinReader, TblMathReader, TblSoundReader, TblBuyGoldReader,
                 TblBgAchievementReader, TblGoogleAchievementReader>(text);
    TblHealthConfigReader("t_healthconfig").TextFileRead(text);
    return 0;
}
