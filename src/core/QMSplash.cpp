/*
 * Fetches the splash form by component name, hangs an animated GIF control on it and forgets that
 * control when the form takes it down. Initialize makes one component whose constructor does all
 * the placing; afterwards only Notification touches FLogo, so the destructor run by Finalize meets
 * either a live control or null.
 */
#include "core/QMSplash.h"

#include "thirdparty/GIFCtrl.h"
#include "thirdparty/RxGIF.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

#include <utility>

QM_DEFINE_CLASS(TQMSplashExpert)

namespace QMSplash {
TQMSplashExpert* QMSplashExpert = nullptr;
}  // namespace QMSplash

TQMSplashExpert::TQMSplashExpert() : TComponent(nullptr) {
  auto* splash = dynamic_cast<TForm*>(Application->FindComponent(QMSplash::SplashFormName));
  if (!splash || !splash->GetVisible()) return;
  auto* logo = new TRxGIFAnimator(splash);
  try {
    TGIFImage image;
    image.LoadFromResourceName(Windows::FindClassHInstance(StaticClass()), QMSplash::LogoResource,
                               QMSplash::LogoResourceType);
    // Centres the picture: a form 400 wide with an image 100 wide gives Left 150.
    logo->SetLeft((splash->GetWidth() - image.GetWidth()) / 2);
    logo->SetTop(QMSplash::LogoTop);
    logo->SetParent(splash);
    logo->SetImage(&image);
    logo->SetAnimate(true);
    logo->SetVisible(true);
  } catch (...) {
    // No destructor runs for a constructor that throws, and the form would keep the control as its
    // owner.
    delete logo;
    throw;
  }
  FLogo = logo;
  FLogo->FreeNotification(this);
}

TQMSplashExpert::~TQMSplashExpert() {
  if (TRxGIFAnimator* logo = std::exchange(FLogo, nullptr)) {
    logo->RemoveFreeNotification(this);
    delete logo;
  }
}

void TQMSplashExpert::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FLogo) FLogo = nullptr;
}

namespace QMSplash {
void Initialize() {
  if (!QMSplashExpert) QMSplashExpert = new TQMSplashExpert;
}

void Finalize() {
  delete std::exchange(QMSplashExpert, nullptr);
}
}  // namespace QMSplash
