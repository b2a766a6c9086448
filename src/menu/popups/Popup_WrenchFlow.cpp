#include "menu/popups/Popup_WrenchFlow.h"

#include "foundation/navigation/ClientCoordinator.h"

void Popup_WrenchFlow::Close() {
  if (closed_) return;
  closed_ = true;
  Popup::Close();
}

void WrenchFlowUI::OnButtonClick() {
  if (ClientCoordinator* screens = ClientCoordinator::Instance()) screens->OpenPopup<Popup_WrenchFlow>();
}
