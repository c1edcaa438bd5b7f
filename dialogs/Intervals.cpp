#include "Intervals.h"

#include "Layouts.h"
#include "VelkMain.h"

namespace {

// Minutes offered by item index 0..3; anything else maps to the first choice.
const int MPChoices[] = {3, 4, 5, 6};
const int RBChoices[] = {30, 40, 50, 60};

template <std::size_t N>
int IndexOf(const int (&Choices)[N], int Minutes) {
    for (std::size_t i = 0; i < N; ++i)
        if (Choices[i] == Minutes) return static_cast<int>(i);
    return 0;
}

template <std::size_t N>
int ChoiceAt(const int (&Choices)[N], int Index) {
    return Index >= 0 && Index < static_cast<int>(N) ? Choices[Index] : Choices[0];
}

}  // namespace

TIntervalsDlg::TIntervalsDlg(TComponent* Owner) : TForm(Owner) { InitializeComponent(forms::IntervalsLayout()); }

void TIntervalsDlg::FormCreate(TObject*) {
    int MPMinutes = 0, RBMinutes = 0;
    Main->GetIntervals(MPMinutes, RBMinutes);
    RadioGroupMP->ItemIndex = IndexOf(MPChoices, MPMinutes);
    RadioGroupRB->ItemIndex = IndexOf(RBChoices, RBMinutes);
}

void TIntervalsDlg::OKBtnClick(TObject*) {
    int RBMinutes = ChoiceAt(RBChoices, RadioGroupRB->ItemIndex);
    int MPMinutes = ChoiceAt(MPChoices, RadioGroupMP->ItemIndex);
    Main->SetIntervals(MPMinutes, RBMinutes);
}
