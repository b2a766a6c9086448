/*
 * Draws the engine's immediate-mode panels and a log window with Dear ImGui over the finished game
 * picture. Events enter through Handle, which switches the overlay on and off and tells the caller
 * whether ImGui wants them. Draw then starts an ImGui frame, lets the engine's layer call its
 * drawers on the Ui adapter, adds the log and renders. While the overlay is hidden, Draw does
 * nothing and events other than the F12 press pass through.
 */
#include "desktop/devtool/ImGuiOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/LogViewer.h"
#include "engine/ui/ImmediateUi.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_stdlib.h>

#include <set>

namespace desktop {
namespace {

// Sizes are given in the pixels of the game's 1080 × 1920 screen; ImGui's default font is 13 px.
constexpr float kReferenceHeight = 1920.0f;
constexpr float kImGuiFontPixels = 13.0f;

ImVec4 ToImGui(engine::Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

// The immediate-mode interface as ImGui draws it.
class ImGuiOverlay::Ui : public engine::ImmediateUi {
 public:
  engine::Vec2Int ScreenSize() const override {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    return {static_cast<int>(size.x), static_cast<int>(size.y)};
  }
  void BeginPanel(const std::string& name, engine::Vec2Int at) override {
    // The position counts only when the panel first appears; later frames leave it where it has
    // been dragged.
    ImGui::SetNextWindowPos({static_cast<float>(at.x), static_cast<float>(at.y)}, ImGuiCond_FirstUseEver);
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    // 34 is the panel's resting text size: Button changes the scale for its own label and returns
    // to it.
    ImGui::SetWindowFontScale(FontScale(34));
  }
  void EndPanel() override { ImGui::End(); }
  void BeginHorizontal() override {
    // One flag holds the row state, so rows do not nest.
    inRow_ = true;
    rowStarted_ = false;
  }
  void EndHorizontal() override { inRow_ = false; }
  bool Button(const std::string& label, engine::Vec2Int size, const ButtonStyle& style) override {
    Place();
    // The colour must be set before the button is drawn, but whether it is held is known only
    // afterwards, so the previous drawing's answer is used. Buttons with the same label share that
    // state.
    const bool wasActive = active_.count(label) > 0;
    ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(wasActive ? style.pressedText : style.text));
    ImGui::SetWindowFontScale(FontScale(style.fontSize));
    const bool pressed = ImGui::Button(label.c_str(), {static_cast<float>(size.x), static_cast<float>(size.y)});
    ImGui::SetWindowFontScale(FontScale(34));
    ImGui::PopStyleColor();
    // IsItemActive asks about the last item submitted, so no other widget may come between the
    // button and this line.
    if (ImGui::IsItemActive()) activeNow_.insert(label);
    return pressed;
  }
  void TextField(const std::string& id, std::string& text, engine::Vec2Int size) override {
    Place();
    ImGui::SetNextItemWidth(static_cast<float>(size.x));
    // ImGui hides what follows "##" but still uses it to tell fields apart.
    ImGui::InputText(("##" + id).c_str(), &text);
  }

  // Called once per drawing, after every drawer ran.
  void FrameDone() {
    // What was held in this drawing becomes what Button reads in the next. A moved-from set has no
    // guaranteed contents, hence the clear.
    active_ = std::move(activeNow_);
    activeNow_.clear();
  }

 private:
  // Screen pixels of the reference screen, as ImGui font scale.
  float FontScale(int fontSize) const {
    // Example: size 34 on a display 960 high is 34 * 960 / 1920 = 17 pixels, a scale of 17 / 13,
    // about 1.31.
    return static_cast<float>(fontSize) * ImGui::GetIO().DisplaySize.y / kReferenceHeight / kImGuiFontPixels;
  }
  void Place() {
    // ImGui starts each item on a new line. In a row the first item keeps that, and the later ones
    // are pulled up beside it.
    if (inRow_ && rowStarted_) ImGui::SameLine();
    rowStarted_ = true;
  }

  bool inRow_ = false;
  bool rowStarted_ = false;
  std::set<std::string> active_;
  std::set<std::string> activeNow_;
};

ImGuiOverlay::ImGuiOverlay(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer), logViewer_(std::make_shared<engine::LogViewer>()), ui_(std::make_unique<Ui>()) {
  IMGUI_CHECKVERSION();
  // The context has to exist before the style, the IO settings and the back ends, which all work
  // on it.
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the game
  ImGui::StyleColorsDark();
  if (window_) ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  engine::LogViewer::Install(logViewer_);
}

ImGuiOverlay::~ImGuiOverlay() {
  // The viewer is uninstalled only if it is still the current one, so one installed later by
  // someone else stays.
  if (engine::LogViewer::Current() == logViewer_.get()) engine::LogViewer::Install(nullptr);
  // The back ends shut down while the context they belong to still exists.
  ImGui_ImplSDLRenderer_Shutdown();
  if (window_) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool ImGuiOverlay::Handle(const SDL_Event& event) {
  // Repeats are left out, so holding F12 or F11 switches once instead of flickering.
  if (event.type == SDL_KEYDOWN && !event.key.repeat) {
    if (event.key.keysym.sym == SDLK_F12) {
      shown = !shown;
      return true;
    }
    if (event.key.keysym.sym == SDLK_F11 && shown) {
      logViewer_->visible = !logViewer_->visible;
      return true;
    }
  }
  if (!shown) return false;
  ImGuiIO& io = ImGui::GetIO();
  if (window_) {
    ImGui_ImplSDL2_ProcessEvent(&event);
  } else {
    // Off screen: the mouse only, in the renderer's pixels.
    switch (event.type) {
      case SDL_MOUSEMOTION: io.MousePos = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        io.MousePos = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
        if (event.button.button == SDL_BUTTON_LEFT) io.MouseDown[0] = event.type == SDL_MOUSEBUTTONDOWN;
        break;
      default: break;
    }
  }
  // ImGui works out these wishes when a frame starts, so the answer reflects the latest drawing.
  // ImGui has been given the event either way; the result only decides whether the game sees it
  // too.
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
    default: return false;
  }
}

void ImGuiOverlay::Draw(engine::Engine& game) {
  if (!shown) return;
  // ImGui sizes a panel that fits its contents on the frame after its first: a first drawing
  // (a picture of one frame, say) lays the panels out once before it shows them.
  if (!laidOut_) {
    laidOut_ = true;
    NewFrame();
    game.Service<engine::ImmediateUiLayer>().Draw(*ui_);
    ui_->FrameDone();
    // Ending the frame without rendering drops its output but keeps the measured panel sizes.
    ImGui::EndFrame();
  }
  NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  game.Service<engine::ImmediateUiLayer>().Draw(*ui_);
  ui_->FrameDone();
  if (logViewer_->visible) {
    ImGui::SetNextWindowPos({0, io.DisplaySize.y * 0.5f}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({io.DisplaySize.x, io.DisplaySize.y * 0.5f}, ImGuiCond_FirstUseEver);
    // ImGui gets the visible flag itself, so the window's close button clears it just as F11 does.
    // Begin is false when the window is collapsed, yet End must still be called.
    if (ImGui::Begin("Log", &logViewer_->visible, ImGuiWindowFlags_NoSavedSettings)) {
      for (const engine::LogLine& line : logViewer_->Lines()) ImGui::TextUnformatted(line.text.c_str());
      // New lines are followed only while the view is at the bottom; a reader who has scrolled up
      // is left in place.
      if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::End();
  }
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void ImGuiOverlay::NewFrame() {
  ImGui_ImplSDLRenderer_NewFrame();
  // ImGui::NewFrame needs a display size and a time step. The SDL2 back end supplies them in a
  // window; off screen they are set here, with a fixed step of a sixtieth of a second.
  if (window_) {
    ImGui_ImplSDL2_NewFrame();
  } else {
    ImGuiIO& io = ImGui::GetIO();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    io.DisplaySize = {static_cast<float>(w), static_cast<float>(h)};
    io.DeltaTime = 1.0f / 60.0f;
  }
  ImGui::NewFrame();
}

}  // namespace desktop
