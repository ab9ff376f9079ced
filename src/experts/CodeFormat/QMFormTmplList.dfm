object FormTmplList: TFormTmplList
  Left = 300
  Top = 200
  BorderStyle = bsSingle
  Caption = 'FormTmplList'
  ClientHeight = 169
  ClientWidth = 300
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsStayOnTop
  OldCreateOrder = False
  OnDeactivate = FormDeactivate
  PixelsPerInch = 96
  TextHeight = 13
  object lbTemplates: TListBox
    Left = 0
    Top = 0
    Width = 300
    Height = 169
    Align = alClient
    ItemHeight = 16
    Style = lbOwnerDrawFixed
    TabOrder = 0
    OnDblClick = lbTemplatesDblClick
    OnDrawItem = lbTemplatesDrawItem
    OnKeyPress = lbTemplatesKeyPress
  end
end
