// Unit QMSplash: the splash logo, which puts the add-in's animated logo on the IDE's splash
// window while the IDE starts.
//
// The logo is an animated GIF control, owned by the splash window, centred across it 50 pixels
// from its top. It goes with the splash window when the IDE closes that; when the library is
// unloaded first, the splash object frees it, so nothing made by the add-in stays on an IDE
// form after the library is gone.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"

class TRxGIFAnimator;

// A component (without owner) so that it hears, through free notification, when its logo goes
// with the splash window, and never frees a logo twice.
class TQMSplashExpert : public TComponent {
  QM_CLASS(TQMSplashExpert, TComponent)
 public:
  // Places the logo when the application has a component "SplashScreen" that is a visible form;
  // does nothing else otherwise. When the logo's picture cannot be loaded, the control is freed
  // again and the error passes on.
  TQMSplashExpert();
  // Frees the logo when the splash window still holds it.
  ~TQMSplashExpert() override;

  // The animated control on the splash window, or null (none placed, or gone with its window).
  TRxGIFAnimator* GetLogo() const noexcept { return FLogo; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TRxGIFAnimator* FLogo = nullptr;
};

namespace QMSplash {
inline constexpr const char* SplashFormName = "SplashScreen";
// The logo: the library's resource "Logo1" of type "GIF", placed this far from the top.
inline constexpr const char* LogoResource = "Logo1";
inline constexpr const char* LogoResourceType = "GIF";
inline constexpr int LogoTop = 50;

// The one splash object, between the unit's initialization and its finalization.
extern TQMSplashExpert* QMSplashExpert;

// The initialization makes the splash object (which places the logo); the finalization frees it.
void Initialize();
void Finalize();
}  // namespace QMSplash
