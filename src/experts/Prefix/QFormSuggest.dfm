object FormSuggest: TFormSuggest
  Left = 320
  Top = 240
  ActiveControl = edtName
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Modify Component Name'
  ClientHeight = 161
  ClientWidth = 361
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object gbName: TGroupBox
    Left = 8
    Top = 4
    Width = 345
    Height = 117
    Caption = 'Change Component Name'
    TabOrder = 0
    object lblFileName: TLabel
      Left = 12
      Top = 20
      Width = 321
      Height = 29
      AutoSize = False
      WordWrap = True
    end
    object lblOld: TLabel
      Left = 12
      Top = 56
      Width = 45
      Height = 13
      Caption = 'OldName'
    end
    object lblNew: TLabel
      Left = 188
      Top = 56
      Width = 51
      Height = 13
      Caption = 'NewName'
    end
    object lblOldName: TLabel
      Left = 12
      Top = 80
      Width = 141
      Height = 13
      AutoSize = False
    end
    object sbArrow: TSpeedButton
      Left = 158
      Top = 76
      Width = 23
      Height = 22
      Flat = True
    end
    object edtName: TREEdit
      Left = 188
      Top = 76
      Width = 145
      Height = 21
      AutoSelect = False
      TabOrder = 0
      Expression = '^[a-zA-Z_0-9]{1,}$'
      InputExpression = '^[a-zA-Z_0-9]*$'
    end
    object lblPrefix: TLabel
      Left = 12
      Top = 100
      Width = 3
      Height = 13
      Visible = False
    end
  end
  object btnOk: TButton
    Left = 196
    Top = 128
    Width = 75
    Height = 25
    Action = ActionConfirm
    Default = True
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 278
    Top = 128
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object alSuggest: TActionList
    object ActionConfirm: TAction
      Caption = 'Ok'
      OnExecute = ActionConfirmExecute
    end
  end
end
