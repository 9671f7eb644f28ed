// What the program sets up before the first frame: the window and its title, the session
// name that reaches the logger, platform detection and preparation, and the banner.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <sstream>
#include <string>

#include "engine/game_fixture.hpp"
#include "platform_utils.hpp"

namespace byeorisom::test {
namespace {

using Entry = GameFixture;

TEST_F(Entry, GameCarriesItsOwnCaptionAndSessionNameIntoAResizableWindow) {
    make_game();
    EXPECT_STREQ(SDL_GetWindowTitle(game->window()), "벼리솜");
    EXPECT_EQ(game->session_logger.game_key(), "vantel_55_medication_prospective");
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(game->window(), &width, &height);
    EXPECT_EQ(width, 1440);
    EXPECT_EQ(height, 900);
    EXPECT_NE(SDL_GetWindowFlags(game->window()) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_FALSE(game->session_active);
    EXPECT_EQ(game->session_logger.file_path(), session_file().string());
}

TEST_F(Entry, PlainEngineKeepsTheDefaultCaptionAndSessionName) {
    ChoiceGame plain(services());
    EXPECT_STREQ(SDL_GetWindowTitle(plain.window()), "인지 훈련");
    EXPECT_EQ(plain.session_logger.game_key(), "choice_game");
}

TEST(EntryPlatform, NamesFollowTheIdentifiersPrefix) {
    struct Case {
        const char* identifier;
        const char* name;
        bool windows;
        bool macos;
        bool linux_;
    };
    const Case cases[] = {
        {"win32", "Windows", true, false, false},
        {"windows", "Windows", true, false, false},
        {"darwin", "macOS", false, true, false},
        {"darwin21", "macOS", false, true, false},
        {"linux", "Linux", false, false, true},
        {"linux2", "Linux", false, false, true},
        {"emscripten", "emscripten", false, false, false},
        {"freebsd", "freebsd", false, false, false},
        {"Linux", "Linux", false, false, false},
        {"", "", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_platform(c.identifier), c.name) << c.identifier;
        EXPECT_EQ(is_windows(c.identifier), c.windows) << c.identifier;
        EXPECT_EQ(is_macos(c.identifier), c.macos) << c.identifier;
        EXPECT_EQ(is_linux(c.identifier), c.linux_) << c.identifier;
    }
    EXPECT_EQ(get_platform(), "Linux");
}

// Keeps SDL_AUDIODRIVER as the test found it, whatever a case does to it.
class EntryAudioDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* value = std::getenv("SDL_AUDIODRIVER")) {
            saved_ = value;
        }
    }
    void TearDown() override {
        if (saved_) {
            setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

    static std::optional<std::string> current() {
        const char* value = std::getenv("SDL_AUDIODRIVER");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(EntryAudioDriver, LinuxChoosesPulseaudioOnlyWhenNothingIsSet) {
    struct Case {
        const char* platform;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"linux", std::nullopt, "pulseaudio"},
        {"linux", "", ""},
        {"linux", "alsa", "alsa"},
        {"win32", std::nullopt, std::nullopt},
        {"win32", "alsa", "alsa"},
        {"darwin", std::nullopt, std::nullopt},
        {"darwin", "", ""},
    };
    for (const Case& c : cases) {
        if (c.before) {
            setenv("SDL_AUDIODRIVER", c.before->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        setup_media_environment(c.platform);
        EXPECT_EQ(current(), c.after) << c.platform << " with " << c.before.value_or("(unset)");
    }
}

TEST(EntryBanner, FiveLinesWithTheTitleSubtitleAndPlatform) {
    std::ostringstream out;
    print_banner(out);
    const std::string rule(60, '=');
    EXPECT_EQ(out.str(), rule + "\n벼리솜\n약을 언제 어떻게 드시는지 기억해 보세요.\n" + rule +
                             "\n현재 플랫폼: Linux\n");
}

}  // namespace
}  // namespace byeorisom::test
