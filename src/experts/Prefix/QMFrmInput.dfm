object FormInput: TFormInput
  Left = 320
  Top = 240
  ActiveControl = reePrefix
  BorderStyle = bsDialog
  Caption = 'Input Component Prefix'
  ClientHeight = 145
  ClientWidth = 329
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblPrompt: TLabel
    Left = 8
    Top = 8
    Width = 313
    Height = 33
    AutoSize = False
    WordWrap = True
  end
  object lblPrefix: TLabel
    Left = 8
    Top = 56
    Width = 29
    Height = 13
    Caption = 'Prefix:'
  end
  object reePrefix: TREEdit
    Left = 48
    Top = 52
    Width = 273
    Height = 21
    TabOrder = 0
    Expression = '^[a-zA-Z_][a-zA-Z_0-9]*$'
    InputExpression = '^[a-zA-Z_0-9]*$'
  end
  object chkNoPrompt: TCheckBox
    Left = 8
    Top = 84
    Width = 313
    Height = 17
    Caption = 'Do not show this dialog again '
    TabOrder = 1
  end
  object btnOK: TButton
    Left = 164
    Top = 112
    Width = 75
    Height = 25
    Action = ActionConfirm
    Default = True
    TabOrder = 2
  end
  object btnCancel: TButton
    Left = 246
    Top = 112
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
  object alInput: TActionList
    object ActionConfirm: TAction
      Caption = 'OK'
      OnExecute = ActionConfirmExecute
      OnUpdate = ActionConfirmUpdate
    end
  end
end
