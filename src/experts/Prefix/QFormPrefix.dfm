object FormPrefix: TFormPrefix
  Left = 320
  Top = 240
  BorderStyle = bsDialog
  Caption = 'Prefix Expert'
  ClientHeight = 113
  ClientWidth = 281
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object gbRange: TGroupBox
    Left = 8
    Top = 4
    Width = 265
    Height = 69
    Caption = 'Range'
    TabOrder = 0
    object rbAll: TRadioButton
      Left = 12
      Top = 20
      Width = 241
      Height = 17
      Caption = 'All Forms In Project'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
    object rbCurrent: TRadioButton
      Left = 12
      Top = 44
      Width = 241
      Height = 17
      Caption = 'Current Form'
      TabOrder = 1
    end
  end
  object btnOK: TButton
    Left = 36
    Top = 80
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 117
    Top = 80
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 198
    Top = 80
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 3
    OnClick = btnHelpClick
  end
end
