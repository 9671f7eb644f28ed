// The built-in font is the last line of defence for Korean text: these cases
// fail if the embedding step corrupts it or a rebuilt subset loses characters.
#include "builtin_font.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint32_t> decode_utf8(std::string_view text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

class BuiltinFont : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        const auto bytes = byeorisom::builtin_font_bytes();
        font_ =
            TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, 49);
        ASSERT_NE(font_, nullptr) << TTF_GetError();
    }
    void TearDown() override {
        if (font_ != nullptr) {
            TTF_CloseFont(font_);
        }
        TTF_Quit();
    }

    std::vector<std::uint32_t> missing(const std::vector<std::uint32_t>& code_points) const {
        std::vector<std::uint32_t> out;
        for (const auto cp : code_points) {
            if (TTF_GlyphIsProvided32(font_, cp) == 0) {
                out.push_back(cp);
            }
        }
        return out;
    }

    TTF_Font* font_ = nullptr;
};

TEST_F(BuiltinFont, IsTheKoreanFaceAndWhole) {
    const auto bytes = byeorisom::builtin_font_bytes();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OTTO");
    EXPECT_STREQ(TTF_FontFaceFamilyName(font_), "Noto Sans CJK KR");
}

TEST_F(BuiltinFont, ProvidesEveryCharacterTheGameReliesOn) {
    std::vector<std::uint32_t> wanted;
    for (std::uint32_t cp = 0x20; cp <= 0x7E; ++cp) {
        wanted.push_back(cp);
    }
    wanted.push_back(0xB7);
    // The 2,350 everyday syllables are exactly the Hangul rows of EUC-KR.
    std::string euc_kr;
    for (int b1 = 0xB0; b1 <= 0xC8; ++b1) {
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            euc_kr += static_cast<char>(b1);
            euc_kr += static_cast<char>(b2);
        }
    }
    char* utf8 = SDL_iconv_string("UTF-8", "EUC-KR", euc_kr.data(), euc_kr.size());
    ASSERT_NE(utf8, nullptr) << "this system cannot convert EUC-KR";
    const auto syllables = decode_utf8(utf8);
    SDL_free(utf8);
    ASSERT_EQ(syllables.size(), 2350u);
    wanted.insert(wanted.end(), syllables.begin(), syllables.end());
    const auto words = decode_utf8(
        "벼리솜 약을 언제 어떻게 드시는지 기억해 보세요. 혈압약 당뇨약 소화제 관절약 수면제 "
        "비타민 위장약 눈 영양제 아침 낮 저녁 밤 식전 식후 자기 전 현재 플랫폼 게임 안내 "
        "전망기억 복약 천천히 떠올려 관련 진단 치료 의사 약사");
    wanted.insert(wanted.end(), words.begin(), words.end());

    EXPECT_EQ(missing(wanted), std::vector<std::uint32_t>{});
}

TEST_F(BuiltinFont, DrawsHangulWithInk) {
    // A subset that kept the character map but lost the outlines would pass
    // the coverage check and still draw nothing.
    SDL_Surface* text = TTF_RenderUTF8_Blended(font_, "벼리솜", SDL_Color{0, 0, 0, 255});
    ASSERT_NE(text, nullptr) << TTF_GetError();
    ASSERT_EQ(text->format->BytesPerPixel, 4);
    int inked = 0;
    SDL_LockSurface(text);
    for (int y = 0; y < text->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(text->pixels) + y * text->pitch;
        for (int x = 0; x < text->w; ++x) {
            std::uint32_t pixel;
            SDL_memcpy(&pixel, row + x * 4, 4);
            inked += (pixel & text->format->Amask) >> text->format->Ashift > 128 ? 1 : 0;
        }
    }
    SDL_UnlockSurface(text);
    EXPECT_GT(text->w, 3 * 40);  // three full-width syllables at 49 px
    EXPECT_GT(inked, text->w * text->h / 10);
    SDL_FreeSurface(text);
}

}  // namespace
