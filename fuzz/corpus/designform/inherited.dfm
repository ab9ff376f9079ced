inherited Frame: TFrame
end
